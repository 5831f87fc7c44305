// The registers of the stopped machine, each editable, the ones the last step changed marked.
#pragma once

#include <QWidget>

#include <vector>

class DebugSession;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class RegistersPanel : public QWidget {
    Q_OBJECT

public:
    explicit RegistersPanel(DebugSession* session, QWidget* parent = nullptr);

    // The field of a register by its name: "AF", "HL'", "IX", "I", "R".
    QLineEdit* field(const QString& name) const;
    // The check box of a flag by its letter: "S", "Z", "5", "H", "3", "P/V", "N", "C".
    QCheckBox* flag(const QString& name) const;
    QSpinBox* interruptMode() const { return im; }
    QCheckBox* iff1Box() const { return iff1; }
    QCheckBox* iff2Box() const { return iff2; }
    // Where PC stands: its line and label, or the address with the label before it.
    QLabel* whereLabel() const { return where; }
    // Whether a register is marked as changed by the last run.
    bool isMarked(const QString& name) const;

    void refresh();

private:
    struct Register {
        QString name;
        QLineEdit* edit;
        int digits;
    };
    void addRegister(class QGridLayout* grid, const QString& name, int row, int column, int digits);
    void apply();

    DebugSession* session;
    std::vector<Register> registers;
    std::vector<QCheckBox*> flags;  // bit 7 (S) to bit 0 (C)
    QSpinBox* im = nullptr;
    QCheckBox* iff1 = nullptr;
    QCheckBox* iff2 = nullptr;
    QLabel* halted = nullptr;
    QLabel* where = nullptr;
    bool refreshing = false;
};
