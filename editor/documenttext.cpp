// Decoding and encoding of source files: code page 1251 through Qt's ICU converters, or UTF-8.
#include "documenttext.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <memory>

namespace {

// Turns a source file's bytes into editor text with plain \n breaks and back into bytes with \r\n
// breaks. Decoding tries UTF-8 first when a byte order mark or a byte above 127 is present, and
// otherwise, or when that fails, takes code page 1251. Encoding goes line by line through one
// routine, which the assembler variant also uses, so both reject the same characters. The 1251
// encoder is shared, unlocked state that is replaced after an error.
constexpr const char* kCp1251Name = "windows-1251";

bool IsAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 127)
            return false;
    return true;
}

std::unique_ptr<QStringEncoder> NewCp1251Encoder()
{
    return std::make_unique<QStringEncoder>(kCp1251Name, QStringConverter::Flag::Stateless);
}

// One converter for the whole run while it reports no error: ICU converters are slow to open,
// and a compile encodes every line. Qt 6.4 keeps an ICU converter's error through
// resetState(), and a moved-to one reports none, so after an error a new one is made. One
// for each thread: a text read is encoded on one of its own.
std::unique_ptr<QStringEncoder>& Cp1251Encoder()
{
    thread_local std::unique_ptr<QStringEncoder> encoder = NewCp1251Encoder();
    return encoder;
}

QString NormaliseLineBreaks(QString text)
{
    // Pairs go first: replacing single \r first would turn each \r\n into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The code point that starts at i, one or two UTF-16 units long.
QString CodePointAt(const QString& text, qsizetype i)
{
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return text.mid(i, 2);
    return text.mid(i, 1);
}

QString CodePointName(const QString& point)
{
    const QList<uint> codes = point.toUcs4();
    const uint code = codes.isEmpty() ? 0 : codes.first();
    // Pads to four digits but does not cut longer codes: 0x41 gives 0041, 0x1F600 gives 1F600.
    return QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString Cp1251Unavailable()
{
    return QStringLiteral("кодовая страница 1251 недоступна: Qt собран без ICU");
}

}  // namespace

bool DecodeSource(const QByteArray& bytes, DecodedSource& out, QString& error)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // Pure ASCII without a mark skips this branch and is reported as 1251, so a Cyrillic letter
    // typed later is saved in that code page.
    if (bom || !IsAscii(bytes)) {
        // Stateless, so a sequence cut off at the end counts as an error too.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            out.text = NormaliseLineBreaks(std::move(text));
            out.encoding = TextEncoding::Utf8;
            out.byteOrderMark = bom;
            return true;
        }
    }
    // Bytes that open with a mark but are not valid UTF-8 also land here, and byteOrderMark is
    // then false.
    QStringDecoder cp1251(kCp1251Name);
    if (!cp1251.isValid()) {
        error = Cp1251Unavailable();
        return false;
    }
    out.text = NormaliseLineBreaks(cp1251.decode(bytes));
    out.encoding = TextEncoding::Cp1251;
    out.byteOrderMark = false;
    return true;
}

// On failure bad holds the offending character, or is empty when the 1251 converter is
// unavailable; out is left untouched. Success does not clear bad.
bool SourceLineBytes(const QString& line, TextEncoding encoding, std::string& out, QString& bad)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        // An unpaired surrogate has no code in either encoding (toUtf8 would write '?').
        const QChar c = line.at(i);
        if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            bad = QString(c);
            return false;
        }
    }
    QByteArray bytes;
    if (encoding == TextEncoding::Utf8) {
        bytes = line.toUtf8();
    } else {
        std::unique_ptr<QStringEncoder>& encoder = Cp1251Encoder();
        if (!encoder->isValid()) {
            bad.clear();
            return false;
        }
        bytes = encoder->encode(line);
        if (encoder->hasError()) {
            encoder = NewCp1251Encoder();
            bad.clear();
            // The encoder tells only that something failed, so each code point is tried alone,
            // with a new encoder each time because an error sticks. The first one refused becomes
            // bad.
            for (qsizetype i = 0; i < line.size() && bad.isEmpty(); ++i) {
                const QString point = CodePointAt(line, i);
                const std::unique_ptr<QStringEncoder> single = NewCp1251Encoder();
                (void)QByteArray(single->encode(point));
                if (single->hasError())
                    bad = point;
                // The loop adds one more, so a surrogate pair advances i by two in total.
                i += point.size() - 1;
            }
            return false;
        }
    }
    out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

bool EncodeSource(const QString& text, TextEncoding encoding, bool byteOrderMark,
                  QByteArray& out, QString& error)
{
    out.clear();
    if (encoding == TextEncoding::Utf8 && byteOrderMark)
        out.append("\xEF\xBB\xBF");
    // Empty text still yields one empty line, so the result is empty apart from a requested mark.
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::string bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString bad;
        if (!SourceLineBytes(lines.at(i), encoding, bytes, bad)) {
            if (bad.isEmpty() && encoding == TextEncoding::Cp1251 && !Cp1251Encoder()->isValid())
                error = Cp1251Unavailable();
            else
                error = QStringLiteral("в строке %1 символ «%2» (U+%3) не входит в %4")
                            .arg(i + 1)
                            .arg(bad, CodePointName(bad),
                                 encoding == TextEncoding::Utf8
                                     ? QStringLiteral("UTF-8")
                                     : QStringLiteral("кодовую страницу 1251"));
            // The lines already appended go too, so a caller never gets part of a file.
            out.clear();
            return false;
        }
        // Breaks stand only between lines: "a\nb" gives a\r\nb, and a final \n survives as a last
        // empty line.
        if (i > 0)
            out.append("\r\n");
        out.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return true;
}

bool AssemblerLineBytes(const QString& line, TextEncoding encoding, std::string& out, QString& bad)
{
    if (SourceLineBytes(line, encoding, out, bad))
        return true;
    // A character that cannot be encoded is tolerated after the first semicolon: the line is cut
    // just behind it and tried again, so "nop ;→" in 1251 gives "nop ;". Then bad still names the
    // dropped character although the result is true.
    const qsizetype comment = line.indexOf(QLatin1Char(';'));
    return comment >= 0 && SourceLineBytes(line.left(comment + 1), encoding, out, bad);
}
