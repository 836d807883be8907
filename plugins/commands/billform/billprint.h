#pragma once
// The bill of lading print: the bill and its two packing lists laid out from
// the bill's header and goods, and the print command over the selected bill.

#include "cmdfolder.h"
#include "qv/report.h"

#include <optional>

namespace qv::bll {

// What the print dialog asks: the print form (0 "Стандартная", 1 "С размерами",
// 2 "Стандартная c НЕТТО") and whether the full date of issue prints.
struct PrintOptions
{
    int form = 0;
    bool fullDate = false;
};

QString headerSql(const QString &catalog, const QString &id);
QString goodsSql(const QString &catalog, const QString &id);

// The date of issue: "dd.mm.yyyy", or ".mm.yyyy" with the day left to write in.
QString dateText(const QVariant &dateOfIssue, bool fullDate);
// Kilograms as tonnes with three decimals and a "." point, no grouping.
QString tonnesText(double kilograms);
// A number through "### ### ##0.000", trimmed.
QString groupedText(double value);
// The goods text of the bill page (from the first goods row; "" fields when none).
QString goodsText(const ClientDataSet &header, const ClientDataSet &cargo, int form);
// The goods block of the standard packing lists.
QString packingBlock(const ClientDataSet &header, const ClientDataSet &cargo);

// The three pages: bill, packing list "ORIGINAL", packing list "COPY".
report::PreparedReport preparePrint(ClientDataSet &header, ClientDataSet &cargo, const PrintOptions &options,
                                    const report::TextMeasurer &measure);

class PrintUi
{
public:
    virtual ~PrintUi() = default;
    // The dialog; nothing when it was closed without "Печать".
    virtual std::optional<PrintOptions> askOptions() = 0;
    virtual void preview(const report::PreparedReport &pages) = 0;
};

// Command 4096 prints the current (first) selected bill; any other does nothing.
void execute(int32_t cmd, IQvUnknown *folder, PrintUi &ui, const report::TextMeasurer &measure);

} // namespace qv::bll
