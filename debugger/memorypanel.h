// The memory of the stopped machine in hex and characters: following an address, a label or a register, editable.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

class DebugSession;
class QLabel;
class QLineEdit;
class QTableView;

// 4096 rows of 16 bytes and their characters; the bytes the last run changed are marked.
class MemoryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kBytesPerRow = 16;
    static constexpr int kTextColumn = kBytesPerRow;

    explicit MemoryModel(DebugSession* session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    QModelIndex indexOf(uint16_t address) const;
    bool isChanged(uint16_t address) const;
    void setFollowed(int address);  // -1 for none
    // Everything shown anew (after a stop).
    void refresh();

private:
    DebugSession* session;
    int followed = -1;
};

class MemoryPanel : public QWidget {
    Q_OBJECT

public:
    explicit MemoryPanel(DebugSession* session, QWidget* parent = nullptr);

    QLineEdit* addressField() const { return address; }
    QTableView* view() const { return table; }
    MemoryModel* model() const { return memory; }
    // The address the view follows now, -1 before one is given.
    int followedAddress() const { return followedAt; }

    // Follows what the text names: a number or label stays put, a register moves with it.
    bool follow(const QString& text);
    // Shows an address without following anything (a session's start: the program).
    void showAddress(uint16_t address);

private:
    void refresh();

    DebugSession* session;
    MemoryModel* memory;
    QLineEdit* address;
    QLabel* found;
    QTableView* table;
    QString followedText;
    int followedAt = -1;
};
