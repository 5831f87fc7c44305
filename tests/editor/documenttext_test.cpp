// Source file bytes to editor text and back: encodings, line breaks, what cannot be written.
#include "documenttext.h"

#include <QTest>

// Checks the conversion between file bytes and editor text without any window. Most tests decode
// bytes with DecodeSource, look at the text, the encoding or the mark, then pass these to
// EncodeSource and compare the bytes. Decoding takes the bytes for UTF-8 only when they are valid
// and not plain ASCII, and for code page 1251 otherwise. The text between the two steps has bare
// line feeds, whatever the file used. The last test covers SourceLineBytes, which converts a
// single line.
class DocumentTextTest : public QObject {
    Q_OBJECT

private slots:
    void encodingIsTakenFromTheBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("text");

        const QString privet = QStringLiteral("; привет");
        QTest::newRow("ascii is code page 1251") << QByteArray("LD A,5") << false << "LD A,5";
        QTest::newRow("empty") << QByteArray() << false << QString();
        // EF opens a three-byte UTF-8 sequence, but F0 cannot continue it, so the bytes are read
        // as 1251.
        QTest::newRow("cyrillic in 1251") << QByteArray("; \xEF\xF0\xE8\xE2\xE5\xF2") << false
                                          << privet;
        QTest::newRow("cyrillic in utf-8") << privet.toUtf8() << true << privet;
        QTest::newRow("utf-8 with byte order mark")
            << QByteArray("\xEF\xBB\xBF") + privet.toUtf8() << true << privet;
        // A lax decoder would take these two bytes for "/". UTF-8 forbids the longer form, so they
        // are the 1251 letters C0 and AF.
        QTest::newRow("overlong utf-8 is no utf-8") << QByteArray("\xC0\xAF") << false
                                                    << QStringLiteral("АЇ");
        // The bytes would spell U+D800, a surrogate, which UTF-8 may not encode.
        QTest::newRow("utf-8 surrogate is no utf-8") << QByteArray("\xED\xA0\x80") << false
                                                     << QStringLiteral("н\u00A0Ђ");
        // D0 needs one more byte and the file ends, so it stands for the 1251 letter Р.
        QTest::newRow("cut utf-8 sequence") << QByteArray("A\xD0") << false << QStringLiteral("AР");
    }
    void encodingIsTakenFromTheBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QFETCH(QString, text);
        DecodedSource decoded;
        QString error;
        QVERIFY(DecodeSource(bytes, decoded, error));
        QCOMPARE(decoded.encoding == TextEncoding::Utf8, utf8);
        QCOMPARE(decoded.text, text);
    }

    void lineBreaksAreReadInEveryFormAndWrittenAsCrLf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("cr lf") << QByteArray("A\r\nB\r\n") << "A\nB\n" << QByteArray("A\r\nB\r\n");
        QTest::newRow("lf") << QByteArray("A\nB") << "A\nB" << QByteArray("A\r\nB");
        QTest::newRow("cr") << QByteArray("A\rB\r") << "A\nB\n" << QByteArray("A\r\nB\r\n");
        // CR LF counts as one break and the LF after it as another; the two CRs are two breaks.
        QTest::newRow("mixed") << QByteArray("A\r\n\nB\r\rC") << "A\n\nB\n\nC"
                               << QByteArray("A\r\n\r\nB\r\n\r\nC");
        QTest::newRow("lf cr is two breaks") << QByteArray("A\n\rB") << "A\n\nB"
                                             << QByteArray("A\r\n\r\nB");
    }
    void lineBreaksAreReadInEveryFormAndWrittenAsCrLf()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        DecodedSource decoded;
        QString error;
        QVERIFY(DecodeSource(bytes, decoded, error));
        QCOMPARE(decoded.text, text);
        QByteArray out;
        // Breaks are not remembered, so only files that used CR LF throughout come back unchanged.
        QVERIFY(EncodeSource(decoded.text, decoded.encoding, decoded.byteOrderMark, out, error));
        QCOMPARE(out, written);
    }

    // Every byte but the line breaks, NUL, the non-breaking space A0 and the unassigned 98
    // among them, comes back as it was.
    void everyByteOfCodePage1251RoundTrips()
    {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b) {
            if (b != '\r' && b != '\n')
                bytes += char(b);
            // A break after every 32 values splits the bytes into eight lines. One falls just
            // before C0, which keeps АБВ together for the check below. It also leaves 80 right
            // after a line feed, where UTF-8 allows no such byte, so the result must be 1251.
            if (b % 32 == 31)
                bytes += "\r\n";
        }
        DecodedSource decoded;
        QString error;
        QVERIFY(DecodeSource(bytes, decoded, error));
        QCOMPARE(decoded.encoding, TextEncoding::Cp1251);
        QVERIFY(decoded.text.contains(QStringLiteral("АБВ")));
        QByteArray out;
        QVERIFY(EncodeSource(decoded.text, decoded.encoding, false, out, error));
        QCOMPARE(out, bytes);
    }

    void byteOrderMarkIsKept()
    {
        const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + QStringLiteral("Ж\r\n").toUtf8();
        DecodedSource decoded;
        QString error;
        QVERIFY(DecodeSource(bytes, decoded, error));
        // The mark is kept as a flag and not as a first character of the text; EncodeSource puts
        // it back only when given that flag.
        QVERIFY(decoded.byteOrderMark);
        QCOMPARE(decoded.text, QStringLiteral("Ж\n"));
        QByteArray out;
        QVERIFY(EncodeSource(decoded.text, decoded.encoding, decoded.byteOrderMark, out, error));
        QCOMPARE(out, bytes);
    }

    // A file that is no text still opens, and saving it gives back the same bytes.
    void nulBytesComeBackAsTheyWere()
    {
        // The length is given because the constructor would otherwise stop at the first NUL. The
        // 11 bytes include the written NUL at the end, not the one the compiler adds.
        const QByteArray bytes("LD A,5\0\x01\r\n\0", 11);
        DecodedSource decoded;
        QString error;
        QVERIFY(DecodeSource(bytes, decoded, error));
        QCOMPARE(decoded.text.count(QChar(0)), 2);
        QByteArray out;
        QVERIFY(EncodeSource(decoded.text, decoded.encoding, decoded.byteOrderMark, out, error));
        QCOMPARE(out, bytes);
    }

    void characterOutsideCodePage1251IsNamedWithItsLine()
    {
        QByteArray out;
        QString error;
        const QString text = QStringLiteral("; ok\n; 漢字");
        QVERIFY(!EncodeSource(text, TextEncoding::Cp1251, false, out, error));
        QVERIFY2(error.contains(QStringLiteral("строке 2")) && error.contains(QStringLiteral("漢"))
                     && error.contains(QStringLiteral("U+6F22")),
                 qPrintable(error));
        // A failed conversion must leave no partial output that a caller could write to disk.
        QVERIFY(out.isEmpty());
        QVERIFY(EncodeSource(text, TextEncoding::Utf8, false, out, error));
        QCOMPARE(out, text.toUtf8().replace("\n", "\r\n"));
    }

    // The assembler gets the bytes of the file's encoding, so a Cyrillic label is the same
    // label wherever it is written.
    void linesReachTheAssemblerAsBytesOfTheEncoding()
    {
        const QString line = QStringLiteral("МЕТКА   NOP");
        std::string bytes;
        QString bad;
        QVERIFY(SourceLineBytes(line, TextEncoding::Cp1251, bytes, bad));
        // Five letters give five bytes here and ten in UTF-8.
        QCOMPARE(QByteArray::fromStdString(bytes), QByteArray("\xCC\xC5\xD2\xCA\xC0   NOP"));
        QVERIFY(SourceLineBytes(line, TextEncoding::Utf8, bytes, bad));
        QCOMPARE(QByteArray::fromStdString(bytes), line.toUtf8());

        QVERIFY(!SourceLineBytes(QStringLiteral("  DEFB 1 ; €uro ✓"), TextEncoding::Cp1251, bytes, bad));
        QCOMPARE(bad, QStringLiteral("✓"));  // the euro sign is in 1251 (88)
        // Half a surrogate pair has no UTF-8 form, so even this encoding can fail; it must be
        // refused, not replaced by another character.
        QVERIFY(!SourceLineBytes(QString(QChar(0xD800)), TextEncoding::Utf8, bytes, bad));
    }
};

// No application object is created, since these conversions need neither widgets nor an event
// loop.
QTEST_APPLESS_MAIN(DocumentTextTest)
#include "documenttext_test.moc"
