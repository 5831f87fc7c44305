// The column of addresses, bytes and T-states.
#include "listingcolumn.h"

#include "livecheck.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

// "8000 CD 01 16 3E…   17/10": four figures, the bytes, the T-states right-aligned.
constexpr int kAddressWidth = 4;
constexpr int kBytesWidth = 3 * ListingColumn::kShownBytes;  // "3E " each, "…" in the last blank
constexpr int kCyclesWidth = 5;                              // "21/16"
// 4 + 1 + 12 + 5 fill the text, and the last 1 leaves a blank at the right edge: 23 characters.
constexpr int kColumnChars = kAddressWidth + 1 + kBytesWidth + kCyclesWidth + 1;

QString Hex(uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

ListingColumn::ListingColumn(LiveCheck* check, QPlainTextEdit* editor, QWidget* parent)
    : QWidget(parent), check(check), editor(editor)
{
    setObjectName(QStringLiteral("ListingColumn"));
    setAutoFillBackground(true);
    setColumnFont(editor->font());
    connect(check, &LiveCheck::checked, this, qOverload<>(&QWidget::update));
    // A scroll (dy not 0) moves every line, so the whole column is redrawn; otherwise only the
    // strip level with the editor's changed rectangle is.
    connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            update();
        else
            update(0, rect.y(), width(), rect.height());
    });
    connect(editor, &QPlainTextEdit::textChanged, this, qOverload<>(&QWidget::update));
    hide();
}

// The width is 23 digits of this font plus the document's margin on both sides, so it must be set
// again whenever the font changes.
void ListingColumn::setColumnFont(const QFont& font)
{
    setFont(font);
    const int margin = 2 * qCeil(editor->document()->documentMargin());
    setFixedWidth(QFontMetrics(font).horizontalAdvance(QString(kColumnChars, QLatin1Char('0'))) + margin);
}

QString ListingColumn::LineText(const LineCode& code, const std::vector<uint8_t>& bytes)
{
    switch (code.shown) {
    case LineCode::Nothing:
        return QString();
    case LineCode::Address:
        // The mask keeps an address to four figures: a count of 0x10000 shows as 0000.
        return Hex(uint32_t(code.address) & 0xFFFF, kAddressWidth);
    case LineCode::Value:
        return QStringLiteral("=") + Hex(uint32_t(code.address) & 0xFFFF, kAddressWidth);
    case LineCode::Bytes:
        break;
    }
    QString shown;
    const uint32_t count = qMin<uint32_t>(code.size, kShownBytes);
    // The second condition keeps the read inside the code even if the entry claims more bytes than
    // there are.
    for (uint32_t k = 0; k < count && code.offset + k < bytes.size(); ++k) {
        if (k > 0)
            shown += QLatin1Char(' ');
        shown += Hex(bytes[code.offset + k], 2);
    }
    // Four bytes take 11 characters and the "…" makes 12, exactly kBytesWidth, so the T-states
    // stay in their place on long lines too.
    if (code.size > kShownBytes)
        shown += QStringLiteral("…");
    const QString cycles = QString::fromStdString(FormatTStates(code.cycles));
    QString text = Hex(uint32_t(code.address) & 0xFFFF, kAddressWidth) + QLatin1Char(' ')
                   + shown.leftJustified(kBytesWidth, QLatin1Char(' ')) + cycles.rightJustified(kCyclesWidth);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QString ListingColumn::lineText(int line) const
{
    const std::vector<LineCode>& codes = check->lineCodes();
    const CheckOutcome* compiled = check->lastCompiled();
    // Line numbers come from the painter and may lie past the codes, as before the first check
    // that compiled. An entry moved by edits still fits the code, since its offset counts bytes
    // and not lines.
    if (!compiled || line < 0 || line >= int(codes.size()))
        return QString();
    return LineText(codes[size_t(line)], compiled->code);
}

void ListingColumn::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const int margin = qCeil(editor->document()->documentMargin());
    // Boxes below are in the viewport's coordinates and painting is in the column's; going through
    // the window gives the difference between their tops.
    const int offset = editor->viewport()->mapTo(window(), QPoint(0, 0)).y() - mapTo(window(), QPoint(0, 0)).y();
    const int height = editor->viewport()->height();
    // Starts at the topmost block in view and stops below the viewport, so the cost does not grow
    // with the document.
    for (QTextBlock block = editor->cursorForPosition(QPoint(0, 0)).block(); block.isValid();
         block = block.next()) {
        // The rectangle of a cursor at the block's start, so a wrapped line has its text beside
        // its first row only.
        const QRect box = editor->cursorRect(QTextCursor(block));
        if (box.top() >= height)
            break;
        if (box.bottom() + offset < event->rect().top() || box.top() + offset > event->rect().bottom())
            continue;
        const QString text = lineText(block.blockNumber());
        if (!text.isEmpty())
            painter.drawText(QRect(margin, box.top() + offset, width() - margin, box.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}
