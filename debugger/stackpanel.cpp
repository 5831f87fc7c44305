// The stack panel: a row per word from SP, what it points at told by label and line.
#include "stackpanel.h"

#include "debugsession.h"
#include "debugtexts.h"
#include "programmap.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

// The table has its rows from the start but no items until a session signal first brings
// refresh(), which then fills it from the stack. A double click sends out the source line stored
// with a row, if there is one.
StackPanel::StackPanel(DebugSession* session, QWidget* parent) : QWidget(parent), session(session)
{
    setObjectName(QStringLiteral("StackPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    words = new QTableWidget(kWords, 3);
    words->setObjectName(QStringLiteral("StackView"));
    words->setHorizontalHeaderLabels({QStringLiteral("Address"), QStringLiteral("Word"), QStringLiteral("Points at")});
    words->verticalHeader()->hide();
    words->setEditTriggers(QAbstractItemView::NoEditTriggers);
    words->setSelectionBehavior(QAbstractItemView::SelectRows);
    words->setShowGrid(false);
    words->setWordWrap(false);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    words->setFont(fixed);
    words->verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + 2);
    words->horizontalHeader()->setStretchLastSection(true);
    words->setColumnWidth(0, QFontMetrics(fixed).horizontalAdvance(QStringLiteral("SP+00 0000")));
    words->setColumnWidth(1, QFontMetrics(fixed).horizontalAdvance(QStringLiteral("000000")));
    layout->addWidget(words);

    connect(words, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // The item is missing before the first refresh, and the line is missing when the word does
        // not point at a command of the program; either way the click does nothing.
        const QVariant line = words->item(row, 2) ? words->item(row, 2)->data(Qt::UserRole) : QVariant();
        if (line.isValid())
            emit lineActivated(line.toInt());
    });
    connect(session, &DebugSession::stopped, this, &StackPanel::refresh);
    connect(session, &DebugSession::edited, this, &StackPanel::refresh);
    connect(session, &DebugSession::resumed, this, &StackPanel::refresh);
}

void StackPanel::refresh()
{
    const spectrum::Machine* m = session->machine();
    words->setEnabled(session->isStopped() && m);
    // While the machine runs the last words stay on view, greyed out by the line above.
    if (!m || !session->isStopped())
        return;
    const spectrum::ProgramMap& map = session->map();
    const uint16_t sp = m->Sp();
    for (int k = 0; k < kWords; ++k) {
        // The cast wraps at the top of memory: with SP at FFFEh the second row shows the word at
        // 0000h.
        const auto at = static_cast<uint16_t>(sp + 2 * k);
        const uint16_t word = m->PeekWord(at);
        const int line = map.LineAt(word);
        QString target = QString::fromStdString(map.LabelBefore(word));
        if (line >= 0 && !map.IsDataLine(line))
            target += (target.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("line %1").arg(line + 1);
        // The offset is decimal and the address hex: with SP at FF40h the fourth row reads "SP+06
        // FF46".
        auto* address = new QTableWidgetItem(QStringLiteral("SP+%1 %2").arg(2 * k, 2, 10, QLatin1Char('0')).arg(Hex(at, 4)));
        auto* value = new QTableWidgetItem(Hex(word, 4));
        auto* points = new QTableWidgetItem(target);
        // Kept zero-based for the double click, under the same condition as the visible line
        // number, so a row that names a line is one that can be opened.
        if (line >= 0 && !map.IsDataLine(line))
            points->setData(Qt::UserRole, line);
        points->setToolTip(DescribeAddress(map, word));
        // The table owns its items and deletes the one a new item replaces, so making fresh ones
        // at each refresh leaks nothing.
        words->setItem(k, 0, address);
        words->setItem(k, 1, value);
        words->setItem(k, 2, points);
    }
}
