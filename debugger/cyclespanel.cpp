// The T-states panel: figures read from the machine's clock at each stop.
#include "cyclespanel.h"

#include "debugsession.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace {

// Commas group the digits whatever the user's locale: 69888 gives "69,888 T". The cast settles
// which toString overload is meant where uint64_t and qulonglong are different types.
QString Count(uint64_t t)
{
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(t)) + QStringLiteral(" T");
}

}  // namespace

// The closing refresh writes to the labels and reads the session, so the rows must be built before
// it and session must not be null.
CyclesPanel::CyclesPanel(DebugSession* session, QWidget* parent) : QWidget(parent), session(session)
{
    setObjectName(QStringLiteral("CyclesPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Room for the longest figures from the start: the panel keeps its width as they grow.
    const int valueWidth = QFontMetrics(fixed).horizontalAdvance(QStringLiteral("69,887 T (scan line 311)"));
    // The labels start without a parent; addWidget gives them to the panel because the grid is
    // already installed on it. The value label is returned so that refresh can fill it later.
    auto row = [&](int r, const char* caption, const char* name, const char* tip) {
        auto* label = new QLabel(QLatin1String(caption));
        label->setToolTip(QLatin1String(tip));
        auto* value = new QLabel;
        value->setObjectName(QLatin1String(name));
        value->setFont(fixed);
        value->setMinimumWidth(valueWidth);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setToolTip(QLatin1String(tip));
        grid->addWidget(label, r, 0);
        grid->addWidget(value, r, 1);
        return value;
    };
    instruction = row(0, "Instruction", "CyclesInstruction", "T-states of the instruction just stepped, as it ran");
    listing = row(1, "Listing", "CyclesListing", "The figure the listing gives for that line");
    lastRun = row(2, "Last run", "CyclesLastRun", "T-states from the stop before to this one, interrupts included");
    sinceBegin = row(3, "Since Debug", "CyclesSinceBegin", "T-states since the session began");
    stopwatch = row(4, "Stopwatch", "CyclesStopwatch", "T-states since the stopwatch was zeroed");
    frame = row(5, "Frame", "CyclesFrame", "T-states since this frame's interrupt, of 69,888");
    zero = new QPushButton(QStringLiteral("Zero"));
    zero->setObjectName(QStringLiteral("ZeroStopwatch"));
    zero->setToolTip(QStringLiteral("Zero the stopwatch"));
    grid->addWidget(zero, 4, 2);
    grid->setColumnStretch(1, 1);

    // zeroStopwatch emits no signal, so the panel has to refresh itself. Plain session would name
    // the constructor's parameter, which this lambda does not capture, hence this->.
    connect(zero, &QPushButton::clicked, this, [this] {
        this->session->zeroStopwatch();
        refresh();
    });
    connect(session, &DebugSession::stopped, this, &CyclesPanel::refresh);
    connect(session, &DebugSession::resumed, this, &CyclesPanel::refresh);
    refresh();
}

void CyclesPanel::refresh()
{
    const spectrum::Machine* m = session->machine();
    // Set before the early return, so the panel is greyed even without a machine; its last texts
    // then stay in place.
    setEnabled(session->isStopped() && m);
    if (!m)
        return;
    const int stepped = session->lastStepTStates();
    instruction->setText(stepped > 0 ? Count(static_cast<uint64_t>(stepped)) : QStringLiteral("—"));
    lastRun->setText(Count(session->tStatesOfLastRun()));
    const TStates figure = session->lastStepListing();
    const int line = session->lastStepLine();
    if (figure.kind == TStates::Kind::Empty)
        listing->setText(QStringLiteral("—"));
    else if (line >= 0)
        listing->setText(QStringLiteral("%1 (line %2)").arg(QString::fromStdString(FormatTStates(figure))).arg(line + 1));
    else
        listing->setText(QString::fromStdString(FormatTStates(figure)));
    // This and the stopwatch are worked out from the machine's clock now, while the last run was
    // fixed at the stop.
    sinceBegin->setText(Count(session->tStatesSinceBegin()));
    stopwatch->setText(Count(session->stopwatch()));
    const int t = m->FrameTState();
    frame->setText(QStringLiteral("%1 (scan line %2)").arg(Count(static_cast<uint64_t>(t))).arg(t / spectrum::kLineTStates));
}
