// The memory panel: a table over the machine's 64K, and the address it follows.
#include "memorypanel.h"

#include "debugsession.h"
#include "debugtexts.h"
#include "programmap.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// 65536 / 16 gives 4096 rows, so the last row starts at FFF0h and its last byte is FFFFh: row and
// column arithmetic on a valid index stays within 16 bits.
constexpr int kRows = 65536 / MemoryModel::kBytesPerRow;

// One character per byte, so the k-th character of the text column belongs to the k-th byte of the
// row: 41h shows as "A", while 0Dh and anything from 7Fh up show as a dot.
QChar Shown(uint8_t byte)
{
    return byte >= 32 && byte < 127 ? QChar(byte) : QLatin1Char('.');
}

}  // namespace

MemoryModel::MemoryModel(DebugSession* session, QObject* parent) : QAbstractTableModel(parent), session(session) {}

// The table is flat: a valid parent is a cell, and Qt expects a cell of a table model to have no
// children.
int MemoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRows;
}

int MemoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kBytesPerRow + 1;
}

// Inverse of the row and column arithmetic in data(): 5803h is 22531, which gives row 1408 and
// column 3.
QModelIndex MemoryModel::indexOf(uint16_t address) const
{
    return index(address / kBytesPerRow, address % kBytesPerRow);
}

// Compares the live byte with the session's earlier copy of memory, so a byte that was overwritten
// and then put back to its old value is not marked. Without a machine nothing is.
bool MemoryModel::isChanged(uint16_t address) const
{
    const spectrum::Machine* m = session->machine();
    return m && m->Peek(address) != session->memoryBefore()[address];
}

QVariant MemoryModel::data(const QModelIndex& index, int role) const
{
    const spectrum::Machine* m = session->machine();
    if (!m || !index.isValid())
        return {};
    const int rowStart = index.row() * kBytesPerRow;
    // The text column covers sixteen addresses at once, so it answers only with its string: the
    // colours, the bold font and the tooltip below belong to single bytes.
    if (index.column() == kTextColumn) {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        QString text;
        for (int k = 0; k < kBytesPerRow; ++k)
            text += Shown(m->Peek(static_cast<uint16_t>(rowStart + k)));
        return text;
    }
    const auto address = static_cast<uint16_t>(rowStart + index.column());
    const uint8_t byte = m->Peek(address);
    switch (role) {
    case Qt::DisplayRole:
    // The editor opens with the same two hex digits the cell shows, the form setData() parses
    // back.
    case Qt::EditRole:
        return Hex(byte, 2);
    case Qt::ForegroundRole:
        if (isChanged(address))
            return QColor(0xC0, 0, 0);
        return {};
    case Qt::FontRole:
        if (isChanged(address)) {
            QFont bold = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        // Tested before the ROM shade, so a followed address in ROM still stands out. With
        // followed at -1 no cell matches, since an address is 0 to 65535.
        if (address == followed)
            return QColor(255, 236, 150);
        if (address < spectrum::kRamStart)
            return QColor(238, 238, 238);
        return {};
    case Qt::ToolTipRole:
        return QStringLiteral("%1: %2 (%3)").arg(DescribeAddress(session->map(), address), Hex(byte, 2)).arg(byte);
    default:
        return {};
    }
}

QVariant MemoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The row header is the address of the row's first byte, so row 1408 reads "5800"; the column
    // header is the offset to add to it, 0 to F.
    if (orientation == Qt::Vertical)
        return Hex(section * kBytesPerRow, 4);
    return section == kTextColumn ? QStringLiteral("Text") : Hex(section, 1);
}

Qt::ItemFlags MemoryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The ROM ignores writes, as on the real machine: nothing there to edit.
    if (session->isStopped() && index.row() * kBytesPerRow >= spectrum::kRamStart)
        f |= Qt::ItemIsEditable;
    return f;
}

bool MemoryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    spectrum::Machine* m = session->machine();
    // Asking flags() again keeps the rule in one place: a write needs a stopped machine and a row
    // in RAM, even when setData() is called without an editor.
    if (role != Qt::EditRole || !m || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int rowStart = index.row() * kBytesPerRow;
    const QString text = value.toString().trimmed();
    if (index.column() == kTextColumn) {
        // Typed characters replace the row's bytes from its start.
        const QByteArray bytes = text.toLatin1();
        // Only as many bytes as were typed are written: "HI" in the row at 8000h puts 48h at 8000h
        // and 49h at 8001h and leaves the other fourteen alone. Characters past the sixteenth are
        // dropped.
        for (int k = 0; k < bytes.size() && k < kBytesPerRow; ++k)
            m->Poke(static_cast<uint16_t>(rowStart + k), static_cast<uint8_t>(bytes[k]));
    } else {
        bool ok = false;
        const int byte = text.toInt(&ok, 16);
        // "3E" is taken as 62. "1FF" fails both the range and the length, and "012" fails on
        // length alone although its value would fit. A refused value leaves memory as it was.
        if (!ok || byte < 0 || byte > 255 || text.size() > 2)
            return false;
        m->Poke(static_cast<uint16_t>(rowStart + index.column()), static_cast<uint8_t>(byte));
    }
    // The whole row is announced, because a new byte also changes the text column and new text
    // changes the byte cells.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kTextColumn));
    session->notifyEdited();
    return true;
}

// Takes an int rather than a 16-bit address so that -1 can mean none. The full refresh clears the
// old highlight as well as drawing the new one.
void MemoryModel::setFollowed(int address)
{
    followed = address;
    refresh();
}

void MemoryModel::refresh()
{
    // Announcing changed data instead of resetting the model lets the view keep its scroll
    // position and current cell.
    emit dataChanged(index(0, 0), index(kRows - 1, kTextColumn));
}

MemoryPanel::MemoryPanel(DebugSession* session, QWidget* parent) : QWidget(parent), session(session)
{
    setObjectName(QStringLiteral("MemoryPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout;
    address = new QLineEdit;
    address->setObjectName(QStringLiteral("MemoryAddress"));
    address->setPlaceholderText(QStringLiteral("Address, label or register: 16384, #5800, TABLE+2, HL, SP"));
    address->setToolTip(QStringLiteral("A register is followed as it changes; Enter to go"));
    found = new QLabel;
    found->setObjectName(QStringLiteral("MemoryFound"));
    top->addWidget(address, 1);
    top->addWidget(found);
    layout->addLayout(top);

    memory = new MemoryModel(session, this);
    table = new QTableView;
    table->setObjectName(QStringLiteral("MemoryView"));
    table->setModel(memory);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    table->setFont(fixed);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    const QFontMetrics metrics(fixed);
    table->verticalHeader()->setDefaultSectionSize(metrics.height() + 2);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setFont(fixed);
    table->horizontalHeader()->setFont(fixed);
    // Lets the byte columns be as narrow as set below, whatever minimum the style has for a header
    // section.
    table->horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < MemoryModel::kBytesPerRow; ++c)
        table->setColumnWidth(c, metrics.horizontalAdvance(QStringLiteral("000")) + 2);
    table->setColumnWidth(MemoryModel::kTextColumn, metrics.horizontalAdvance(QString(18, QLatin1Char('0'))));
    table->horizontalHeader()->setStretchLastSection(true);
    // Ten rows at least: a panel that shows three is no view of memory.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() + 10 * (metrics.height() + 2) +
                            2 * table->frameWidth());
    layout->addWidget(table, 1);

    connect(address, &QLineEdit::returnPressed, this, [this] { follow(address->text()); });
    connect(session, &DebugSession::stopped, this, &MemoryPanel::refresh);
    // An edit repaints the bytes only; the followed text is evaluated again at a stop or on Enter.
    connect(session, &DebugSession::edited, memory, &MemoryModel::refresh);
    // The table stays disabled until refresh() finds the machine stopped again.
    connect(session, &DebugSession::resumed, this, [this] { table->setEnabled(false); });
}

bool MemoryPanel::follow(const QString& text)
{
    const spectrum::Machine* m = session->machine();
    if (!m)
        return false;
    uint16_t value = 0;
    std::string error;
    // On failure the error replaces the description and nothing else changes: the previous text,
    // address and highlight stay in force, and the rejected text is not kept for later stops.
    if (!session->map().EvaluateAddress(text.toStdString(), m->State(), value, error)) {
        found->setText(QString::fromStdString(error));
        return false;
    }
    // The text is kept, not just its value, so that refresh() can evaluate "HL" again after each
    // stop and arrive at a new address.
    followedText = text;
    followedAt = value;
    found->setText(QStringLiteral("→ ") + DescribeAddress(session->map(), value));
    memory->setFollowed(value);
    const QModelIndex at = memory->indexOf(value);
    // Scrolled to, not selected: a selection would hide the marks of the byte.
    table->scrollTo(at, QAbstractItemView::PositionAtCenter);
    return true;
}

void MemoryPanel::showAddress(uint16_t value)
{
    // With the text empty, the next refresh() only repaints and does not scroll the view away from
    // this address.
    followedText.clear();
    followedAt = -1;
    address->clear();  // no longer what the view shows
    found->clear();
    memory->setFollowed(-1);
    table->scrollTo(memory->indexOf(value), QAbstractItemView::PositionAtTop);
}

void MemoryPanel::refresh()
{
    // Undoes the disabling done when the machine resumed.
    table->setEnabled(session->isStopped());
    // A successful follow() repaints the model through setFollowed(), so only the other branch has
    // to ask for it.
    if (!followedText.isEmpty())
        follow(followedText);  // a register may have moved
    else
        memory->refresh();
}
