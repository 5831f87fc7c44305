// The window's file and Spectrum errors in Russian only: a full device for each command that
// writes a file, and every kind of fault of tapes, snapshots and program starts.
#include "editortesting.h"

#include "zxfault.h"
#include "zxfaulttexts.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const char* const kProgram = "        ORG 32768\n        LD A,1\n        RET\n";

// What is left of a text once the names it may hold are taken out: no Latin letter may stay.
QString WithoutNames(QString text, const QStringList& names)
{
    for (const QString& name : names)
        text.remove(name);
    return text;
}

bool HasLatin(const QString& text)
{
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

}  // namespace

class FileFaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A device every write to which finds no room: a node of our own where one may be made
    // and opened here, else a link to the system's. Its name has an extension, which the
    // save dialogs would otherwise add.
    QString FullDevice() const
    {
        const QString name = dir.filePath(QStringLiteral("full.bin"));
        const QByteArray node = QFile::encodeName(name);
        if (access(node.constData(), W_OK) == 0)
            return name;
        if (mknod(node.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
            // A folder mounted nodev would not open the node.
            const int fd = open(node.constData(), O_WRONLY);
            if (fd >= 0) {
                close(fd);
                return name;
            }
            unlink(node.constData());
        }
        return QFileInfo::exists(QStringLiteral("/dev/full")) && QFile::link(QStringLiteral("/dev/full"), name)
                   ? name
                   : QString();
    }

private slots:
    void aSaveToAFullDeviceIsToldInRussian_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("lead");
        QTest::newRow("Save as") << "document" << QStringLiteral("Не удалось сохранить файл «%1»: ");
        QTest::newRow("Save code") << "code" << QStringLiteral("Не удалось сохранить код в файл «%1»: ");
        QTest::newRow("Save tape") << "tape" << QStringLiteral("Не удалось сохранить ленту в файл «%1»: ");
    }
    void aSaveToAFullDeviceIsToldInRussian()
    {
        QFETCH(QString, command);
        QFETCH(QString, lead);
        const QString full = FullDevice();
        if (full.isEmpty())
            QSKIP("no full device here");
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(kProgram));
        w.dialogs.files = {full};
        if (command == QLatin1String("document"))
            QVERIFY(!w->SaveDocumentAs());
        else if (command == QLatin1String("code"))
            w->SaveCode();
        else
            w->SaveTape();
        const QString shown = QDir::toNativeSeparators(full);
        QCOMPARE(w.dialogs.errors,
                 QStringList{lead.arg(shown) + QStringLiteral("на диске не осталось места")});
        QVERIFY(QFileInfo(full).exists() && !QFileInfo(full).isFile());
        QVERIFY(w.dialogs.settled());
    }

    // Save as onto a FIFO that nothing reads: the library's own case, in Russian too.
    void aFifoNobodyReadsIsToldInRussian()
    {
        const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(kProgram));
        w.dialogs.files = {fifo, fifo, fifo};
        QVERIFY(!w->SaveDocumentAs());
        w->SaveCode();
        w->SaveTape();
        QCOMPARE(w.dialogs.errors.size(), 3);
        for (const QString& error : std::as_const(w.dialogs.errors)) {
            QVERIFY2(error.endsWith(QStringLiteral("«%1»: из этого именованного канала никто не читает")
                                        .arg(QDir::toNativeSeparators(fifo))),
                     qPrintable(error));
        }
    }

    // Each fault of a tape, a snapshot or a start has words of its own, Russian but for the
    // names of files, packages and the machine.
    void eachSpectrumFaultHasRussianWords()
    {
        using Kind = spectrum::SpectrumFault::Kind;
        const QString path = dir.filePath(QStringLiteral("game.tap"));
        const QStringList names{QDir::toNativeSeparators(path), QStringLiteral("libspectrum8"),
                                QStringLiteral("libspectrum"), QStringLiteral("Debian"),
                                QStringLiteral("ZX"), QStringLiteral("Spectrum"), QStringLiteral("48K"),
                                QStringLiteral(".z80"), QStringLiteral("ORG")};
        QStringList seen;
        for (int k = int(Kind::NoFault) + 1; k <= int(Kind::NoRom); ++k) {
            spectrum::SpectrumFault fault;
            fault.kind = Kind(k);
            fault.path = QFile::encodeName(path).toStdString();
            fault.size = 20000;
            fault.file = FileFault::FromErrno(EACCES);
            fault.placement.kind = spectrum::PlacementFault::Kind::InRom;
            const QString text = SpectrumFaultText(fault);
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(k)));
            QVERIFY2(!HasLatin(WithoutNames(text, names)), qPrintable(text));
            QVERIFY2(!seen.contains(text), qPrintable(text));
            seen.append(text);
        }
        spectrum::SpectrumFault none;
        QVERIFY(SpectrumFaultText(none).isEmpty());
    }
};

QTEST_MAIN(FileFaultsTest)
#include "filefaults_test.moc"
