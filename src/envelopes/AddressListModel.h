#pragma once

#include "envelopes/AddressComposer.h"
#include "envelopes/AddressTable.h"
#include "platform/db/Recordset.h"

#include <QAbstractTableModel>

#include <optional>

namespace rolvek {

// The address lookup's list over its recordset: row 0 the headings, then entry n in row n with the
// name, the home and the work address on one line each. The texts of a row are made when the view
// asks for them, so a long list costs what is shown; with no entry, one empty row stands under the
// headings.
class AddressListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit AddressListModel(QObject* parent = nullptr);

    // Shows the contacts of the recordset, in its order; its columns are found here, once.
    void setRecords(const Recordset& contacts);
    int entryCount() const;
    // The lookup layout of entry n (1 … entryCount()).
    AddressEntry entry(int n) const;
    QString lastName(int n) const;
    // The grid's text of a cell; empty outside the list.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Stands on entry n; false outside the list.
    bool standOn(int n) const;

    mutable Recordset m_contacts;
    std::optional<LookupColumns> m_columns;
    int m_count = 0;
};

} // namespace rolvek
