// The registers panel: a field per register in hex, the flags spelled out, the interrupt state.
#include "registerspanel.h"

#include "debugsession.h"
#include "debugtexts.h"
#include "stepping.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Index k stands for bit 7 - k of F, and the tips below run in the same order. The constructor,
// flag(), refresh() and apply() all rely on this, so the order cannot change in one place alone.
const char* const kFlagNames[8] = {"S", "Z", "5", "H", "3", "P/V", "N", "C"};
const char* const kFlagTips[8] = {"Sign",       "Zero",        "Bit 5 of the result", "Half carry",
                                  "Bit 3 of the result", "Parity / overflow", "Subtract", "Carry"};

// The 16-bit registers by name, then I and R.
using Pair = uint16_t spectrum::CpuState::*;
Pair PairNamed(const QString& name)
{
    static const std::pair<const char*, Pair> pairs[] = {
        {"AF", &spectrum::CpuState::af},   {"BC", &spectrum::CpuState::bc},   {"DE", &spectrum::CpuState::de},
        {"HL", &spectrum::CpuState::hl},   {"AF'", &spectrum::CpuState::af2}, {"BC'", &spectrum::CpuState::bc2},
        {"DE'", &spectrum::CpuState::de2}, {"HL'", &spectrum::CpuState::hl2}, {"IX", &spectrum::CpuState::ix},
        {"IY", &spectrum::CpuState::iy},   {"SP", &spectrum::CpuState::sp},   {"PC", &spectrum::CpuState::pc},
    };
    for (const auto& [n, member] : pairs)
        if (name == QLatin1String(n))
            return member;
    return nullptr;
}

// Any name that is neither a pair nor "I" is read as R, so only names given to addRegister()
// should be passed here.
int Value(const spectrum::CpuState& s, const QString& name)
{
    if (const Pair pair = PairNamed(name))
        return s.*pair;
    return name == QLatin1String("I") ? s.i : s.r;
}

void SetValue(spectrum::CpuState& s, const QString& name, int value)
{
    if (const Pair pair = PairNamed(name))
        s.*pair = static_cast<uint16_t>(value);
    else if (name == QLatin1String("I"))
        s.i = static_cast<uint8_t>(value);
    else
        s.r = static_cast<uint8_t>(value);
}

// The "changed" property is both the memory of the mark and what isMarked() reads. A widget never
// marked has no such property, which reads as false, so the early return also spares it a needless
// style sheet.
void Mark(QWidget* widget, bool marked)
{
    if (widget->property("changed").toBool() == marked)
        return;
    widget->setProperty("changed", marked);
    widget->setStyleSheet(marked ? QStringLiteral("color: #c00000; font-weight: bold") : QString());
}

}  // namespace

RegistersPanel::RegistersPanel(DebugSession* session, QWidget* parent) : QWidget(parent), session(session)
{
    setObjectName(QStringLiteral("RegistersPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    const char* const left[] = {"AF", "BC", "DE", "HL", "IX", "SP"};
    const char* const right[] = {"AF'", "BC'", "DE'", "HL'", "IY", "PC"};
    for (int row = 0; row < 6; ++row) {
        // Each register takes two grid columns, its label and its field, so the left one starts at
        // column 0 and the right one at column 2.
        addRegister(grid, QLatin1String(left[row]), row, 0, 4);
        addRegister(grid, QLatin1String(right[row]), row, 2, 4);
    }
    addRegister(grid, QStringLiteral("I"), 6, 0, 2);
    addRegister(grid, QStringLiteral("R"), 6, 2, 2);

    auto* interrupts = new QHBoxLayout;
    interrupts->addWidget(new QLabel(QStringLiteral("IM")));
    im = new QSpinBox;
    im->setObjectName(QStringLiteral("RegisterIM"));
    im->setRange(0, 2);
    interrupts->addWidget(im);
    iff1 = new QCheckBox(QStringLiteral("IFF1"));
    iff1->setObjectName(QStringLiteral("RegisterIFF1"));
    iff2 = new QCheckBox(QStringLiteral("IFF2"));
    iff2->setObjectName(QStringLiteral("RegisterIFF2"));
    interrupts->addWidget(iff1);
    interrupts->addWidget(iff2);
    interrupts->addStretch();
    grid->addLayout(interrupts, 7, 0, 1, 4);

    // The flags in two rows of four, S Z 5 H over 3 P/V N C: bit 7 to bit 0.
    auto* flagGrid = new QGridLayout;
    flagGrid->setHorizontalSpacing(4);
    flagGrid->setVerticalSpacing(0);
    for (int k = 0; k < 8; ++k) {
        auto* box = new QCheckBox(QLatin1String(kFlagNames[k]));
        // The slash is left out of the object name, so the box for "P/V" is called "FlagPV";
        // flag() still looks it up as "P/V".
        box->setObjectName(QStringLiteral("Flag") + QString::fromLatin1(kFlagNames[k]).remove(QLatin1Char('/')));
        box->setToolTip(QLatin1String(kFlagTips[k]));
        // k = 5, P/V, lands in row 1, column 1, under Z.
        flagGrid->addWidget(box, k / 4, k % 4);
        flags.push_back(box);
        connect(box, &QCheckBox::toggled, this, &RegistersPanel::apply);
    }
    flagGrid->setColumnStretch(4, 1);
    grid->addLayout(flagGrid, 8, 0, 1, 4);

    halted = new QLabel;
    halted->setObjectName(QStringLiteral("HaltedLabel"));
    grid->addWidget(halted, 9, 0, 1, 4);
    where = new QLabel;
    where->setObjectName(QStringLiteral("WhereLabel"));
    where->setWordWrap(true);
    // Two lines of its own: a longer or shorter text never resizes the window.
    where->setMinimumHeight(2 * where->fontMetrics().lineSpacing());
    where->setMinimumWidth(where->fontMetrics().horizontalAdvance(QStringLiteral("PC at 8000h, line 12345,")));
    where->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(where, 10, 0, 1, 4);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(11, 1);

    // These signals fire on changes made by code as well as by the user, which is why refresh()
    // has to raise its guard before it sets the values.
    connect(im, &QSpinBox::valueChanged, this, &RegistersPanel::apply);
    connect(iff1, &QCheckBox::toggled, this, &RegistersPanel::apply);
    connect(iff2, &QCheckBox::toggled, this, &RegistersPanel::apply);
    connect(session, &DebugSession::stopped, this, &RegistersPanel::refresh);
    connect(session, &DebugSession::resumed, this, &RegistersPanel::refresh);
    connect(session, &DebugSession::edited, this, &RegistersPanel::refresh);
    // Comes last because it touches every widget made above, including all eight flag boxes. It
    // also gives the panel its first state without waiting for a signal.
    refresh();
}

void RegistersPanel::addRegister(QGridLayout* grid, const QString& name, int row, int column, int digits)
{
    auto* label = new QLabel(name);
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("Register") + name);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setInputMask(QString(digits, QLatin1Char('H')));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('W'))));
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    registers.push_back({name, edit, digits});
    // Sent on Enter or when the field loses focus, not at each keystroke, so a half-typed number
    // does not reach the machine. It also comes when nothing was changed, a case apply() filters
    // out.
    connect(edit, &QLineEdit::editingFinished, this, &RegistersPanel::apply);
}

QLineEdit* RegistersPanel::field(const QString& name) const
{
    for (const Register& r : registers)
        if (r.name == name)
            return r.edit;
    return nullptr;
}

QCheckBox* RegistersPanel::flag(const QString& name) const
{
    for (int k = 0; k < 8; ++k)
        if (name == QLatin1String(kFlagNames[k]))
            return flags[static_cast<size_t>(k)];
    return nullptr;
}

// An unknown name counts as unmarked.
bool RegistersPanel::isMarked(const QString& name) const
{
    const QLineEdit* edit = field(name);
    return edit && edit->property("changed").toBool();
}

void RegistersPanel::refresh()
{
    const spectrum::Machine* m = session->machine();
    const bool stopped = session->isStopped() && m;
    // While the machine runs the fields are still filled in but cannot be edited; without a
    // machine they keep what they last showed.
    setEnabled(stopped);
    if (!m)
        return;
    // Setting the boxes and the spin box below emits their signals at once, and each would call
    // apply() with some fields new and others still old, writing that mixture into the machine.
    // The flag makes apply() return until all are set.
    refreshing = true;
    const spectrum::CpuState s = m->State();
    const spectrum::CpuState& before = session->stateBefore();
    for (const Register& r : registers) {
        const int value = Value(s, r.name);
        const QString text = Hex(value, r.digits);
        // Text that is already right is left alone, so the cursor and selection in the field
        // survive a refresh.
        if (r.edit->text() != text)
            r.edit->setText(text);
        // R counts every instruction: marking it would say nothing.
        Mark(r.edit, r.name != QLatin1String("R") && value != Value(before, r.name));
        // The tooltip gives the same value in decimal: HL at 8000h reads "HL = 32768".
        r.edit->setToolTip(QStringLiteral("%1 = %2").arg(r.name).arg(value));
    }
    for (int k = 0; k < 8; ++k) {
        QCheckBox* box = flags[static_cast<size_t>(k)];
        const int bit = 7 - k;
        box->setChecked((s.af >> bit) & 1);
        // XOR leaves a 1 where a flag differs: F going from 40h to 44h leaves 04h, which is bit 2,
        // so only the box at k = 5, P/V, is marked.
        Mark(box, ((s.af ^ before.af) >> bit) & 1);
    }
    im->setValue(s.im);
    iff1->setChecked(s.iff1);
    iff2->setChecked(s.iff2);
    halted->setText(s.halted ? QStringLiteral("HALT: waiting for an interrupt") : QString());
    where->setText(stopped ? QStringLiteral("PC at %1: %2")
                                 .arg(DescribeAddress(session->map(), s.pc),
                                      QString::fromStdString(spectrum::DisassembleAt(*m, s.pc)))
                           : QStringLiteral("Running"));
    refreshing = false;
}

// Every field back into the machine: the one the user changed is the only one that differs.
void RegistersPanel::apply()
{
    spectrum::Machine* m = session->machine();
    // Besides the guard set by refresh(), this keeps edits away from a machine that is running or
    // absent.
    if (refreshing || !m || !session->isStopped())
        return;
    // Starting from the present state keeps whatever the panel has no field for, such as the
    // halted state, unchanged when the whole state is written back.
    spectrum::CpuState s = m->State();
    const spectrum::CpuState old = s;
    for (const Register& r : registers) {
        bool ok = false;
        // A field that does not parse is skipped, and its register keeps its old value.
        const int value = r.edit->text().toInt(&ok, 16);
        if (ok)
            SetValue(s, r.name, value);
    }
    // F is rebuilt from the boxes, S and C alone giving 81h. With AF at 1200h, ticking Z leaves
    // the field at 1200, so the boxes win and AF becomes 1240h. Typing 1241 into the field changes
    // the low byte itself, so the boxes, still showing the old flags, are ignored.
    int f = 0;
    for (int k = 0; k < 8; ++k)
        f |= flags[static_cast<size_t>(k)]->isChecked() ? 1 << (7 - k) : 0;
    // The F field and the flag boxes may both have changed F: the boxes were edited last
    // only when the field still shows the old F.
    if ((s.af & 0xFF) == (old.af & 0xFF))
        s.af = static_cast<uint16_t>((s.af & 0xFF00) | f);
    s.im = static_cast<uint8_t>(im->value());
    s.iff1 = iff1->isChecked();
    s.iff2 = iff2->isChecked();
    // Leaving a field without changing it ends here, so the machine is not written to and no edit
    // is announced.
    if (s == old)
        return;
    m->SetState(s);
    session->notifyEdited();
}
