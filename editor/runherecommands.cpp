// Run here: the compiled program started in the built-in Spectrum, in a window beside the editor.
#include "tform1.h"

#include "debugcontroller.h"
#include "emulator.h"
#include "launch.h"
#include "programimage.h"
#include "runherewindow.h"
#include "zxfaulttexts.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace {

// The button's picture: a window whose screen shows the Spectrum's stripes, with a green
// "play" triangle in front: the program runs here, in Kovrask.
QIcon RunHereIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(70, 110, 190));
    // An outline one pixel wide covers one pixel more than its size each way: x 0 to 15, y 1 to
    // 13. The grey screen below fills x 1 to 14, y 4 to 12, which leaves the border and the title
    // rows in blue.
    p.drawRect(0, 1, 15, 12);  // the window's frame and title
    p.fillRect(QRect(1, 4, 14, 9), QColor(205, 205, 205));
    const QColor stripes[] = {QColor(215, 0, 0), QColor(215, 215, 0), QColor(0, 200, 0), QColor(0, 200, 200)};
    // The slanted stripes run past the screen: the last goes from (14, 12) to (21, 5). The clip
    // keeps them off the frame.
    p.setClipRect(QRect(1, 4, 14, 9));
    for (int k = 0; k < 4; ++k) {
        p.setPen(stripes[k]);
        p.drawLine(8 + 2 * k, 12, 15 + 2 * k, 5);
    }
    // The triangle reaches down to y 14, below the screen, so the clip would cut it.
    p.setClipping(false);
    p.setPen(QColor(0, 100, 0));
    p.setBrush(QColor(0, 170, 0));
    p.drawPolygon(QPolygon({{2, 6}, {2, 14}, {7, 10}}));
    p.end();
    return QIcon(pixmap);
}

}  // namespace

void TForm1::SetupRunHereCommand()
{
    // Needs the Compiler menu, so SetupMenus calls this after SetupCompilerMenu.
    RunHere1 = Compiler1->addAction(QStringLiteral("Run here"));
    RunHere1->setObjectName(QStringLiteral("RunHere1"));
    connect(RunHere1, &QAction::triggered, this, &TForm1::RunHere);
}

void TForm1::SetupRunHereButton()
{
    auto* separator = new QFrame(ToolBar1);
    separator->setObjectName(QStringLiteral("RunHereSeparator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedWidth(8);
    ToolBar1->addWidget(separator);
    RunHereButton = new QToolButton(ToolBar1);
    RunHereButton->setObjectName(QStringLiteral("RunHereButton"));
    RunHereButton->setToolTip(QStringLiteral("Run here"));
    RunHereButton->setIcon(RunHereIcon());
    RunHereButton->setIconSize(QSize(16, 16));
    RunHereButton->setFixedSize(24, 24);
    RunHereButton->setAutoRaise(true);
    ToolBar1->addWidget(RunHereButton);
    connect(RunHereButton, &QToolButton::clicked, this, &TForm1::RunHere);
}

// CompileProgram reports its own failures, so a false result needs no further message here.
void TForm1::RunHere()
{
    // Run here runs the program as it is, without the debugger.
    if (debugger)
        debugger->endSession();
    const QString failure = QStringLiteral("Не удалось запустить программу: ");
    spectrum::ProgramImage image;
    if (CompileProgram(image, failure))
        StartInRunHere(image, failure);
}

// False means the user has been told why. The window is touched only once ROM and program are
// ready, so a failure before that leaves it as it was.
bool TForm1::StartInRunHere(const spectrum::ProgramImage& image, const QString& failure)
{
    const std::string romPath = spectrum::FindSpectrumRom();
    if (romPath.empty()) {
        dialogs->showMessage(this, QStringLiteral("ПЗУ Spectrum 48K не найдено. Установите пакет "
                                                  "Debian opense-basic: в нём свободное ПЗУ "
                                                  "/usr/share/spectrum-roms/opense.rom."));
        return false;
    }
    std::vector<uint8_t> rom;
    spectrum::ProgramStart start;
    std::string error;
    spectrum::SpectrumFault fault;
    // The order matters: the start is prepared from the ROM just read, and is skipped when reading
    // fails. Either step leaves its reason in the same fault.
    if (!spectrum::ReadRom(romPath, rom, error, &fault)
        || !spectrum::PrepareProgramStart(image, rom, start, error, &fault)) {
        dialogs->showError(this, failure + SpectrumFaultText(fault));
        return false;
    }
    // Kept before the window is made, since the pointer is no longer null afterwards. Later runs
    // reuse that window, and one still visible stays where the user has put it.
    const bool first = runHereWindow_ == nullptr;
    if (first)
        runHereWindow_ = new RunHereWindow(this);
    runHereWindow_->start(start, rom);
    if (first || !runHereWindow_->isVisible()) {
        // Beside the editor, on its right, where the screen has room for it.
        runHereWindow_->adjustSize();
        // With the editor's frame ending at x 952, the window goes to 960. If it is 400 wide and
        // the screen's room ends at 1279, 1360 is too far, so it moves back to 879, over the
        // editor. One wider than the room starts at the room's left edge.
        const QRect frame = frameGeometry();
        QPoint at(frame.right() + 8, frame.top());
        if (const QScreen* s = screen()) {
            const QRect room = s->availableGeometry();
            if (at.x() + runHereWindow_->width() > room.right())
                at.setX(std::max(room.left(), room.right() - runHereWindow_->width()));
        }
        runHereWindow_->move(at);
    }
    runHereWindow_->show();
    // A window already shown may lie behind others, where show() alone would not bring it forward.
    runHereWindow_->raise();
    runHereWindow_->activateWindow();
    return true;
}
