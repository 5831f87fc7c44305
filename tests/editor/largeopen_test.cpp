// A large text read: the lines shown coloured at once, wherever the view goes, and the rest soon after; the lines the
// live check keeps, as the document holds them.
#include "editortesting.h"

#include "asmhighlighter.h"
#include "documenttext.h"
#include "livecheck.h"

#include <QTemporaryDir>
#include <QTextLayout>

namespace {

constexpr int kLines = 30000;  // some 700,000 characters: a text that goes in in pieces

QString SourceLine(int i)
{
    switch (i % 4) {
    case 0:
        return QStringLiteral("L%1     LD A,#%2 ; line").arg(i).arg(i % 256, 2, 16, QLatin1Char('0')).toUpper();
    case 1:
        return QStringLiteral("        JR NZ,L%1").arg(i - 1);
    case 2:
        return QStringLiteral("        DEFM \"TEXT %1\"").arg(i);
    default:
        return QString();
    }
}

// The colour of each character of a line as the editor paints it.
QList<QColor> PaintedColours(const QTextBlock& block)
{
    QList<QColor> colours(block.length() - 1);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        for (int k = range.start; k < range.start + range.length && k < colours.size(); ++k)
            colours[k] = range.format.foreground().color();
    return colours;
}

// The same as the colouring gives it.
QList<QColor> ColoursOfParts(const AsmHighlighter& colouring, const QString& line)
{
    QList<QColor> colours(line.size());
    for (const PartSpan& span : SourceParts(line))
        for (int k = span.start; k < span.start + span.length; ++k)
            colours[k] = colouring.format(span.part).foreground().color();
    return colours;
}

}  // namespace

class LargeOpenTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString path;

    // The lines the editor shows, painted now, each in its colours.
    static void VerifyShownColoured(const WindowUnderTest& w)
    {
        QPlainTextEdit* editor = w->Memo2;
        editor->viewport()->repaint();
        const QTextBlock first = editor->cursorForPosition(QPoint(0, 0)).block();
        const QTextBlock last = editor->cursorForPosition(QPoint(0, editor->viewport()->height())).block();
        int shown = 0;
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            QCOMPARE(PaintedColours(block), ColoursOfParts(*w->highlighter, block.text()));
            ++shown;
            if (block == last)
                break;
        }
        QVERIFY(shown > 10);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        path = folder.filePath(QStringLiteral("large.asm"));
        QString text;
        for (int i = 0; i < kLines; ++i)
            text += SourceLine(i) + QLatin1Char('\n');
        QVERIFY(WriteBytes(path, text.toLatin1()));
    }

    // Before the window turns its event loop once: the top of the text as it opens, the end
    // after Ctrl+End, lines typed and edited there, the middle.
    void shownLinesAreColoured()
    {
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(path));
        VerifyShownColoured(w);
        QTest::keyClick(w->Memo2, Qt::Key_End, Qt::ControlModifier);
        VerifyShownColoured(w);
        QTest::keyClicks(w->Memo2, "        RET NZ");
        VerifyShownColoured(w);
        // A line coloured already, edited: a label leaves column 1.
        for (int k = 0; k < 4; ++k)
            QTest::keyClick(w->Memo2, Qt::Key_Up);
        QTest::keyClick(w->Memo2, Qt::Key_Home);
        QVERIFY(w->Memo2->textCursor().block().text().startsWith(QLatin1Char('L')));
        QTest::keyClicks(w->Memo2, "        ");
        VerifyShownColoured(w);
        w->Memo2->verticalScrollBar()->setValue(kLines / 2);
        VerifyShownColoured(w);
    }

    // In the end every line is coloured, and the colouring has been no edit: nothing to undo,
    // the text not modified, nothing for the live check to do again.
    void everyLineIsColouredSoonAfter()
    {
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(path));
        const QString caption = w->windowTitle();
        QTRY_VERIFY_WITH_TIMEOUT(!w->highlighter->hasWaiting(), 20000);
        int line = 0;
        for (QTextBlock block = w->Memo2->document()->begin(); block.isValid(); block = block.next(), ++line) {
            if (PaintedColours(block) != ColoursOfParts(*w->highlighter, block.text()))
                QFAIL(qPrintable(QStringLiteral("line %1 is not coloured").arg(line + 1)));
        }
        QCOMPARE(line, kLines + 1);
        QVERIFY(!modified);
        QVERIFY(!w->Memo2->document()->isModified());
        QVERIFY(!w->Memo2->document()->isUndoAvailable());
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(!caption.endsWith(QLatin1Char('*')));
    }

    // The check's lines, encoded while the text went in, are the document's lines: cut at
    // every kind of line break, Cyrillic in code and comments, a line with a tab, an empty one;
    // in the file's encoding.
    void checkLinesAreTheDocumentsLines_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("code page 1251") << false;
        QTest::newRow("utf-8") << true;
    }
    void checkLinesAreTheDocumentsLines()
    {
        QFETCH(bool, utf8);
        const QByteArray cyrillic = utf8 ? QStringLiteral("МЕТКА\tLD A,1 ; комментарий\n").toUtf8()
                                         : QByteArray("\xcc\xc5\xd2\xca\xc0\tLD A,1 ; \xea\xee\xec\xec\xe5\xed\xf2\n");
        QByteArray bytes = utf8 ? "\xEF\xBB\xBF" : "";
        for (int i = 0; i < kLines; ++i) {
            bytes += SourceLine(i).toLatin1();
            bytes += i % 7 == 0 ? "\r\n" : i % 11 == 0 ? "\r" : "\n";
            if (i % 5 == 0)
                bytes += cyrillic;
        }
        const QString file = folder.filePath(QStringLiteral("cyrillic.asm"));
        QVERIFY(WriteBytes(file, bytes));
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(file));
        const std::shared_ptr<const CheckInput> lines = w->liveCheck->lines();
        QCOMPARE(lines->encoding, utf8 ? TextEncoding::Utf8 : TextEncoding::Cp1251);
        const QTextDocument* document = w->Memo2->document();
        QCOMPARE(lines->size(), document->blockCount());
        int i = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++i) {
            std::string want;
            QString bad;
            QVERIFY(SourceLineBytes(block.text(), lines->encoding, want, bad));
            if (lines->line(i) != want || lines->unencodable[size_t(i)] != 0)
                QFAIL(qPrintable(QStringLiteral("line %1 differs").arg(i + 1)));
        }
        QVERIFY(document->findBlockByNumber(1).text().startsWith(QStringLiteral("МЕТКА")));
    }
};

QTEST_MAIN(LargeOpenTest)
#include "largeopen_test.moc"
