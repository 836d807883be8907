#pragma once
// Load orders: the printed order (three print forms over one layout), its PDF
// files, and the electronic load-order document written as XML.

#include "cmdfolder.h"
#include "qv/report.h"

#include <QByteArray>
#include <optional>

namespace qv::order {

// What the print dialog gives: print form 10, 11 or 12; all orders in one
// report or one each; PDF files in place of the preview.
struct PrintSetup
{
    int form = 10;
    bool combined = true;
    bool pdf = false;
};
// The two switches of a print form: the item numbers row in the title (lDog)
// and the per-item groups (lNak).
int lDogOf(int form);
int lNakOf(int form);

QString headerSql(const QString &catalog, const QString &id);
QString itemsSql(const QString &catalog, const QString &id);
QString dtListSql(const QString &catalog, const QString &id);

// The bill number printed for an order: its number up to the first "/".
QString bllNumberText(const QString &loadOrderNumber);

// Builds PDF file names as the orders of a selection are read.
class PdfNames
{
public:
    PdfNames(QString folder, bool combined, int count);
    // The name of this order's own file (one per order), or of the one file once
    // the last order is added (combined); "" before that.
    QString add(int rowNo, const QString &vessel, const QString &number);

private:
    QString m_folder;
    bool m_combined;
    int m_count;
    QString m_text;
};

// The printed order; the items are sorted by declaration and item number.
report::Report loadOrderReport(ClientDataSet &header, ClientDataSet &cargo, int form);

// The electronic document of one order (the header's current row, the goods
// lines in declaration and item order); ns: the schema namespace URI.
QByteArray commissionShipmentXml(const ClientDataSet &header, ClientDataSet &goods, const QString &ns);
// vessel + " - " + number + ".xml" in the folder.
QString xmlFileName(const QString &folder, const QString &vessel, const QString &number);
// The namespace the documents are written in: the outside schema publisher's
// URI, kept in the settings file (section "EDocument", key "Namespace"); ""
// while it is not set.
QString schemaNamespace(const QString &iniPath);
// Why no document is written while the namespace is not set.
QString noNamespaceText(const QString &iniPath);

class OrderUi
{
public:
    virtual ~OrderUi() = default;
    // The print dialog; nothing when closed without "Ок".
    virtual std::optional<PrintSetup> askSetup() = 0;
    // The folder dialog on start; "" when cancelled.
    virtual QString chooseFolder(const QString &start) = 0;
    virtual void preview(const report::PreparedReport &pages) = 0;
    virtual void error(const QString &text) = 0;
};

struct Environment
{
    QString iniPath;              // setup.INI
    report::TextMeasurer measure;
    QString schemaNs; // "": the documents are refused
};

// 4096 prints, 16384 writes the electronic documents; anything else does nothing.
void execute(int32_t cmd, IQvUnknown *folder, OrderUi &ui, const Environment &env);

} // namespace qv::order
