// kovrask-sprite: a picture to DEFB lines or to a Spectrum screen on the command line, by the
// sprite window's own conversion.
#include "picturefile.h"
#include "spritebits.h"
#include "spriteconversion.h"
#include "spritesource.h"
#include "writefile.h"
#include "zxscreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The ranges, defaults and option names in this text are kept in step by hand with Options,
// notForScreen and parse. Changing one of those means changing the matching line here, since
// nothing is generated.
constexpr const char* usage =
    "Usage: kovrask-sprite PICTURE [options] [-o FILE]\n"
    "Converts a picture (BMP, PNG, GIF, JPEG, or a Spectrum screen .scr) to a sprite written\n"
    "as DEFB source lines, or with --scr to a Spectrum screen, as the editor's sprite window does.\n"
    "\n"
    "  -o FILE               the file to write; \"-\" is standard output (default: PICTURE\n"
    "                        with .txt, or .scr with --scr, in place of its extension)\n"
    "  --width CELLS         sprite width in 8 x 8 cells, 1 to 32\n"
    "  --height CELLS        sprite height in cells, 1 to 32 (default: the picture's own size\n"
    "                        in cells, rounded up, fitted into 32 x 32 keeping its aspect; with\n"
    "                        one of the two given the other follows the aspect)\n"
    "  --threshold N         0 to 255, default 128: higher gives more white (set bits)\n"
    "  --invert              set the bits of dark pixels instead: on a Spectrum a set bit is\n"
    "                        ink, so a dark drawing on light paper wants this\n"
    "  --dither none|ordered|diffusion\n"
    "                        none (default) cuts at the threshold; ordered (4 x 4 Bayer) and\n"
    "                        diffusion (Floyd-Steinberg) give grey levels as patterns\n"
    "  --layout rows|cells|zigzag\n"
    "                        rows (default): a line per pixel row; cells: a line per 8 x 8 cell,\n"
    "                        left to right then top to bottom; zigzag: rows, odd rows right to left\n"
    "  --mask                a mask from the transparent pixels, each mask byte before its\n"
    "                        sprite byte; a set mask bit keeps the screen\n"
    "  --mask-colour RRGGBB  a mask from the pixels of this colour (hexadecimal) instead\n"
    "  --label NAME          a line with this label before the bytes (made a valid label)\n"
    "  --comment             a comment line with the size and the layout first\n"
    "  --scr                 write a Spectrum screen (6,912 bytes): the picture at 256 x 192,\n"
    "                        each cell in its two best colours; only --threshold and\n"
    "                        --dither go with it, the options of the lines are refused\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 written; 2 a wrong option, a picture that cannot be read, or an output that\n"
    "cannot be written (one line on standard error says which and why). A damaged picture\n"
    "that is read all the same is written, and its reader's warning follows.\n";

// What is said while a picture is read is held back: Qt's messages, and what a decoder
// library writes to standard error itself (libpng's "libpng error: Read Error" comes so,
// before Qt gives up and past any message handler). A failure is then our one line, and a
// picture read all the same gets its reader's warnings after it is written.
QStringList* heldMessages = nullptr;
// Where messageHandler writes. While HeldWords has descriptor 2 pointed at its memory file, this
// holds the duplicate of the real standard error, so a line that must pass at once is not captured
// along with the library's words.
int messageFd = STDERR_FILENO;

// Only warnings and critical messages are held, and only while heldMessages is set. A fatal
// message must go out immediately, because Qt ends the program as soon as the handler returns.
void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug lines asked for (QT_DEBUG_PLUGINS and the like) pass at once.
    if (heldMessages && (type == QtWarningMsg || type == QtCriticalMsg)) {
        heldMessages->append(message);
        return;
    }
    dprintf(messageFd, "kovrask-sprite: %s\n", qPrintable(message));
}

// Holds back messages from construction until release, which main calls right after the picture is
// read. It changes state of the whole process (heldMessages, messageFd and descriptor 2), so two
// of these must not be alive at the same time.
class HeldWords {
public:
    HeldWords()
    {
        heldMessages = &messages;
        // Into memory, not a pipe: a reader that says much cannot block on it.
        capture = memfd_create("kovrask-sprite-stderr", MFD_CLOEXEC);
        // The duplicate is asked for at number 3 or above, so it cannot land on one of the
        // standard descriptors even if one of them is closed. If standard error itself is closed,
        // this fails and saved stays -1.
        if (capture >= 0)
            saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        // A valid saved implies a valid capture, since the duplicate is only attempted after the
        // memory file exists. From here on anything written to descriptor 2, by any library, goes
        // into memory.
        if (saved >= 0 && dup2(capture, STDERR_FILENO) >= 0) {
            messageFd = saved;
            return;
        }
        // Without a capture the library's lines come through as before; nothing is lost.
        if (saved >= 0)
            close(saved);
        if (capture >= 0)
            close(capture);
        // Both at -1 tell release that there is no descriptor to restore or read. Qt's own
        // messages are still held in that case, because heldMessages is already set.
        capture = saved = -1;
    }
    // A copy would close the same descriptors a second time, and heldMessages would still point
    // into the first object's list.
    HeldWords(const HeldWords&) = delete;
    HeldWords& operator=(const HeldWords&) = delete;
    ~HeldWords() { release(); }

    // Standard error back as it was; the words said meanwhile, each once.
    QStringList release()
    {
        // Cleared first, so messages that come from now on are printed directly and are not added
        // to a list that is about to be handed out.
        heldMessages = nullptr;
        // True at most once, because the block resets capture to -1. That lets the destructor call
        // release again after main has done so, without restoring or closing anything twice.
        if (capture >= 0) {
            // Text still in the stdio buffer has to reach descriptor 2 while that is the memory
            // file. After the dup2 it would come out on the real standard error.
            std::fflush(stderr);
            dup2(saved, STDERR_FILENO);
            close(saved);
            messageFd = STDERR_FILENO;
            QByteArray text(64 * 1024, '\0');
            // The library's writes moved the file offset to the end of its text, and capture
            // shares that offset, so an ordinary read would find nothing. pread starts at 0
            // regardless. At most 64 KiB of the words are kept, and a failed read counts as no
            // text.
            const ssize_t got = pread(capture, text.data(), size_t(text.size()), 0);
            text.truncate(got > 0 ? got : 0);
            close(capture);
            capture = saved = -1;
            for (const QByteArray& line : text.split('\n'))
                if (!line.trimmed().isEmpty())
                    messages.append(QString::fromLocal8Bit(line));
        }
        // Qt's messages come first in the list and the captured lines after them. A line that
        // arrived by both ways, or was repeated by a decoder, stays only at its first place.
        messages.removeDuplicates();
        return messages;
    }

private:
    QStringList messages;
    int capture = -1;
    int saved = -1;
};

// Prints the one line and returns the exit status, so main can write "return fail(...)".
// usageError gives the same status 2 but adds the hint to try --help.
int fail(const QString& what)
{
    std::fprintf(stderr, "kovrask-sprite: %s\n", qPrintable(what));
    return 2;
}

int usageError(const QString& problem)
{
    std::fprintf(stderr, "kovrask-sprite: %s (try --help)\n", qPrintable(problem));
    return 2;
}

struct Options {
    QString picture;
    QString output;
    // 0 in width or height means the option was not given. No argument can produce it, because
    // parse accepts only 1 to 32.
    int width = 0;
    int height = 0;
    ConversionChoices conversion;
    SourceChoices source;
    bool screen = false;
    // The first option given that only the DEFB lines have.
    QString linesOnly;
};

// Why an option of the DEFB lines has no meaning for a screen; empty for the other options.
QString notForScreen(const QString& option)
{
    if (option == "--invert")
        return "a screen keeps each cell's own ink and paper";
    if (option == "--width" || option == "--height")
        return "a screen is always 32 x 24 cells";
    if (option == "--layout")
        return "a screen's bytes are in the Spectrum's own order";
    if (option == "--label" || option == "--comment")
        return "a screen holds bytes, not source lines";
    if (option == "--mask" || option == "--mask-colour" || option == "--mask-color")
        return "a screen has no mask";
    // An empty result also serves as the test in parse: an argument with a reason is an option of
    // the DEFB lines, and anything else, a picture name included, may go with --scr.
    return {};
}

// Takes the text only as a whole decimal number within low and high, both included. For --width,
// "32" gives 32, while "33", "0", "8x" and an empty text all give nullopt.
std::optional<int> number(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// The choice named by one of words, in the order of the enum; what is wrong otherwise.
template <typename Choice>
QString word(const QString& option, bool given, const QString& text, const QStringList& words,
             Choice& choice)
{
    // For none, ordered and diffusion this reads "none, ordered or diffusion". The list must hold
    // at least one word, as last() needs one.
    const QString list = words.mid(0, words.size() - 1).join(", ") + " or " + words.last();
    if (!given)
        return "option " + option + " needs " + list;
    const qsizetype index = words.indexOf(text);
    if (index < 0)
        return "option " + option + " takes " + list + ", not \"" + text + "\"";
    // The position in words becomes the enum value, so the caller's list must follow the enum
    // exactly: "zigzag" is at index 2, which is ByteLayout::Zigzag. Inserting a value into the
    // enum without its word in the same place would silently select the wrong choice.
    choice = Choice(index);
    return {};
}

// Fills options from the arguments; an empty result means they are all right.
QString parse(const QStringList& arguments, Options& options)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Takes the next argument as the value and moves the loop's own i past it, so it is not
        // parsed again as an option. It is taken whatever it looks like: "--label --mask" sets the
        // label to "--mask" and asks for no mask.
        const auto value = [&](QString& out) {
            if (i + 1 >= arguments.size())
                return false;
            out = arguments[++i];
            return true;
        };
        QString v;
        if (options.linesOnly.isEmpty() && !notForScreen(a).isEmpty())
            options.linesOnly = a;
        if (a == "-o" || a == "--output") {
            if (!value(options.output) || options.output.isEmpty())
                return "option " + a + " needs a file name";
        } else if (a == "--width" || a == "--height") {
            if (!value(v))
                return "option " + a + " needs a number of cells";
            const auto cells = number(v, 1, 32);
            if (!cells)
                return "option " + a + " takes a number of cells from 1 to 32, not " + v;
            (a == "--width" ? options.width : options.height) = *cells;
        } else if (a == "--threshold") {
            if (!value(v))
                return "option --threshold needs a number";
            const auto level = number(v, 0, 255);
            if (!level)
                return "option --threshold takes a number from 0 to 255, not " + v;
            options.conversion.threshold = *level;
        } else if (a == "--invert") {
            options.conversion.invert = true;
        } else if (a == "--dither") {
            // word takes v by reference and reads it only in its body, so it sees the text that
            // value(v) stored whichever argument is evaluated first.
            const QString problem = word(a, value(v), v, {"none", "ordered", "diffusion"},
                                         options.conversion.dithering);
            if (!problem.isEmpty())
                return problem;
        } else if (a == "--layout") {
            const QString problem =
                word(a, value(v), v, {"rows", "cells", "zigzag"}, options.source.layout);
            if (!problem.isEmpty())
                return problem;
        } else if (a == "--mask") {
            options.conversion.mask = MaskSource::Transparent;
        } else if (a == "--mask-colour" || a == "--mask-color") {
            if (!value(v))
                return "option " + a + " needs a colour RRGGBB";
            // QColor also accepts shorter and longer forms after "#", such as "F0F", so the length
            // is checked separately below to keep to six digits.
            const QColor colour(QLatin1Char('#') + v);
            if (v.size() != 6 || !colour.isValid())
                return "option " + a + " takes a colour as six hexadecimal digits RRGGBB, not \"" + v + "\"";
            // --mask and --mask-colour set the same field, so the later one on the command line
            // wins.
            options.conversion.mask = MaskSource::Colour;
            options.conversion.maskColour = colour.rgb();
        } else if (a == "--label") {
            if (!value(options.source.label) || options.source.label.isEmpty())
                return "option --label needs a name";
        } else if (a == "--comment") {
            options.source.comment = true;
        } else if (a == "--scr") {
            options.screen = true;
        } else if (a.size() > 1 && a.startsWith('-') && a != "-") {
            // A lone "-" is too short to be an option and goes on as the picture name. A picture
            // whose name begins with a dash can be given with a path, as "./-cat.png".
            return "unknown option " + a;
        } else if (!options.picture.isEmpty()) {
            return "more than one picture: " + a;
        } else {
            options.picture = a;
        }
    }
    // An empty argument gets through the loop without an error and is reported here as well.
    if (options.picture.isEmpty())
        return "no picture given";
    // Checked after the loop, so the order of the options does not matter: "--scr --invert" and
    // "--invert --scr" get the same answer. Only the first option that does not fit is named.
    if (options.screen && !options.linesOnly.isEmpty())
        return "--scr goes without " + options.linesOnly + ": " + notForScreen(options.linesOnly);
    return {};
}

QString pictureProblem(const QString& path, const PictureFile& read)
{
    const QString name = QDir::toNativeSeparators(path);
    // There is no default case, so a compiler that checks enum switches can point out a
    // PictureProblem added later without its text here. None falls out to the empty result.
    switch (read.problem) {
    case PictureProblem::None:
        break;
    case PictureProblem::Missing:
        return name + ": no such file";
    case PictureProblem::Empty:
        return name + ": the file is empty";
    case PictureProblem::Unreadable:
        // The system's reason alone, as kovrask-asm gives it: the file was never looked into.
        if (read.fileFault.kind != FileFault::Kind::NoFault)
            return name + ": " + read.reason;
        return name + ": not a picture that can be read (" + read.reason + ")";
    case PictureProblem::TooLarge:
        return QStringLiteral("%1: the picture is too large: %2 x %3 pixels, at most %4 million")
            .arg(name)
            .arg(read.size.width())
            .arg(read.size.height())
            .arg(maxPicturePixels / 1'000'000);
    case PictureProblem::TooMuchMemory:
        return QStringLiteral("%1: the picture is too large to hold in memory (%2)").arg(name, read.reason);
    case PictureProblem::NoPixels:
        return QStringLiteral("%1: the picture has no pixels (%2 x %3)")
            .arg(name)
            .arg(read.size.width())
            .arg(read.size.height());
    case PictureProblem::WrongScreenSize:
        return QStringLiteral("%1: a Spectrum screen (.scr) holds %2 bytes, this file holds %3")
            .arg(name)
            .arg(scrFileSize)
            .arg(read.fileSize);
    }
    return {};
}

// Written as every file of Kovrask: a failed write leaves any old file whole. outputOpen
// tells whether descriptor 1 was open when the program began.
QString write(const QString& path, const QByteArray& bytes, bool outputOpen)
{
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    std::string error;
    // Only the exact name "-" means standard output. A file of that name can still be written as
    // "./-".
    if (path == "-") {
        // If descriptor 1 was closed at the start, a file opened since may have taken its number,
        // and a write to it could then succeed in the wrong place. So the answer from the start of
        // main decides, not the result of a write.
        if (!outputOpen)
            return "standard output: " + QString::fromLocal8Bit(std::strerror(EBADF));
        if (!WriteAll(1, text, error))
            return "standard output: " + QString::fromLocal8Bit(error.c_str());
        return {};
    }
    WriteOptions options;
    options.waitForReader = true;
    if (!WriteFileAtomically(QFile::encodeName(path).toStdString(), text, error, options))
        return QDir::toNativeSeparators(path) + ": " + QString::fromLocal8Bit(error.c_str());
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    // Asked before Qt opens a descriptor of its own, which may then take the number 1.
    const bool outputOpen = fcntl(STDOUT_FILENO, F_GETFD) != -1;
    // Installed before the application object exists, so that Qt's messages during its
    // construction already carry the program's name. Nothing is held yet, and they are printed at
    // once.
    qInstallMessageHandler(messageHandler);
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Looked for among all arguments before parse runs, so help and version are given even when
    // the rest of the line is wrong. It also means "--label --help" prints the help.
    for (const QString& a : arguments.mid(1)) {
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("kovrask-sprite %s\n", KOVRASK_VERSION);
            return 0;
        }
    }
    Options options;
    if (const QString problem = parse(arguments, options); !problem.isEmpty())
        return usageError(problem);

    HeldWords held;
    const PictureFile read = readPicture(options.picture);
    // Must come before any fail or usageError below, since they write to standard error and their
    // line would otherwise end in the memory file. When reading failed, these words are dropped
    // and only the one line is shown.
    const QStringList readerWords = held.release();
    if (read.problem != PictureProblem::None)
        return fail(pictureProblem(options.picture, read));

    if (options.output.isEmpty()) {
        // completeBaseName removes only the last extension, and dir() keeps the output beside the
        // picture: "art/cat.v2.png" gives "art/cat.v2.txt".
        const QFileInfo info(options.picture);
        options.output = info.dir().filePath(info.completeBaseName()
                                             + (options.screen ? ".scr" : ".txt"));
    }
    // This matters for default names too: "title.scr" with --scr, or a picture named "title.txt"
    // without it, would lead back to the picture itself. Names are compared in absolute form, so
    // "a.scr" and "./sub/../a.scr" are told apart only as far as Qt normalises them.
    if (QFileInfo(options.output).absoluteFilePath() == QFileInfo(options.picture).absoluteFilePath())
        return usageError("the output would overwrite the picture: name another with -o");

    QByteArray out;
    if (options.screen) {
        // Only the threshold and the dithering are passed on. parse has already refused --scr
        // together with any option whose value would be ignored here.
        out = scrBytes(convertScreen(read.image, options.conversion.threshold,
                                     options.conversion.dithering, pictureBackground));
    } else {
        // A width or height of 0 leaves that side to be worked out from the picture, with 32 cells
        // as the limit.
        const QSize cells = cellsForPicture(read.image.size(), 32, options.width, options.height);
        out = spriteSource(convertSprite(read.image, cells.width(), cells.height(),
                                         options.conversion, pictureBackground),
                           options.source);
    }
    // The whole output is built in memory before this, so the file is not touched until the
    // conversion is complete.
    if (const QString problem = write(options.output, out, outputOpen); !problem.isEmpty())
        return fail(problem);
    // After the write, so that a failure stays one line.
    for (const QString& message : readerWords)
        std::fprintf(stderr, "kovrask-sprite: %s: warning: %s\n",
                     qPrintable(QDir::toNativeSeparators(options.picture)), qPrintable(message));
    // Warnings from the reader do not change the status: the output was written, so it is still 0.
    return 0;
}
