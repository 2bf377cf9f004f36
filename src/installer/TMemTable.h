#pragma once
// The in-memory table of the executables page: fields CHECKBOX (tick the user
// changes) and NOME (read-only, at most 250 characters).
#include <QAbstractTableModel>
#include <QString>
#include <vector>

class TMemTable : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kTamanhoNome = 250;
    enum Coluna { colCHECKBOX = 0, colNOME = 1 };

    using QAbstractTableModel::QAbstractTableModel;

    // Appends a row; a name longer than the field raises and appends nothing.
    void Append(bool checkbox, const QString& nome);
    // Empties the table, keeping its fields.
    void Clear();
    int RecordCount() const { return static_cast<int>(FLinhas.size()); }
    bool Checkbox(int row) const { return FLinhas.at(static_cast<std::size_t>(row)).checkbox; }
    QString Nome(int row) const { return FLinhas.at(static_cast<std::size_t>(row)).nome; }
    void SetCheckbox(int row, bool value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Linha {
        bool checkbox = false;
        QString nome;
    };
    std::vector<Linha> FLinhas;
};
