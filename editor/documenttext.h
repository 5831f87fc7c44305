// Source files at the file boundary: which 8-bit encoding a file holds, and its bytes to editor text and back.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// A document keeps the encoding it was read in, so saving gives back the same bytes.
enum class TextEncoding { Cp1251, Utf8 };

struct DecodedSource {
    QString text;  // lines joined by '\n'
    TextEncoding encoding = TextEncoding::Cp1251;
    bool byteOrderMark = false;  // a UTF-8 file that started with EF BB BF
};

// Reads file bytes: valid UTF-8 with a byte above 127 (or a byte order mark) is UTF-8,
// anything else code page 1251. CR LF, LF and CR all end a line. False, with the reason in
// error, for bytes that are not text at all.
bool DecodeSource(const QByteArray& bytes, DecodedSource& out, QString& error);

// The bytes to write: text in the given encoding, every line break written as CR LF.
// False when the encoding has no code for a character; error names the line and character.
bool EncodeSource(const QString& text, TextEncoding encoding, bool byteOrderMark,
                  QByteArray& out, QString& error);

// One editor line as the assembler reads it: the bytes of the document's encoding.
// False when a character has no code in it; bad is then that character.
bool SourceLineBytes(const QString& line, TextEncoding encoding, std::string& out, QString& bad);


// A line as the assembler needs it: SourceLineBytes, except that a character without a code
// in a comment is no fault (the assembler reads nothing after the ';', which starts a
// comment even inside quotes); the comment is then left out of out.
bool AssemblerLineBytes(const QString& line, TextEncoding encoding, std::string& out, QString& bad);
