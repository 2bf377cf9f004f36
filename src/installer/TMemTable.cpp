#include "TMemTable.h"

#include "Exceptions.h"

void TMemTable::Append(bool checkbox, const QString& nome) {
    if (nome.size() > kTamanhoNome)
        throw Exception(QStringLiteral("O nome \"%1\" tem %2 caracteres; o campo NOME aceita no máximo %3.")
                            .arg(nome, QString::number(nome.size()), QString::number(kTamanhoNome)));
    const int row = RecordCount();
    beginInsertRows({}, row, row);
    FLinhas.push_back({checkbox, nome});
    endInsertRows();
}

void TMemTable::Clear() {
    beginResetModel();
    FLinhas.clear();
    endResetModel();
}

void TMemTable::SetCheckbox(int row, bool value) {
    setData(index(row, colCHECKBOX), value ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

int TMemTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RecordCount(); }

int TMemTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TMemTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= RecordCount()) return {};
    const Linha& l = FLinhas[static_cast<std::size_t>(index.row())];
    if (index.column() == colCHECKBOX && role == Qt::CheckStateRole) return l.checkbox ? Qt::Checked : Qt::Unchecked;
    if (index.column() == colNOME && (role == Qt::DisplayRole || role == Qt::ToolTipRole)) return l.nome;
    return {};
}

bool TMemTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != colCHECKBOX || role != Qt::CheckStateRole) return false;
    FLinhas[static_cast<std::size_t>(index.row())].checkbox = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TMemTable::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == colCHECKBOX) return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant TMemTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == colCHECKBOX ? QString() : QStringLiteral("NOME");
}
