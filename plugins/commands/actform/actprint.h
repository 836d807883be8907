#pragma once
// Receiving acts: a one-page container receiving act per cargo item, and a
// container gate message (EDIFACT CODECO) file per cargo item.

#include "cmdfolder.h"
#include "qv/report.h"

#include <QByteArray>

namespace qv::act {

QString headerSql(const QString &catalog, const QString &id);
QString itemsSql(const QString &catalog, const QString &id);

// A data value with the service characters of the message (' + : ?) released
// by "?", so that no value ends a segment or an element early.
QString edifactEscaped(const QString &value);
// Why a container number cannot go into the message ("" when it can): the
// interchange declares character set UNOA (upper-case Latin letters, digits,
// blank and . , - ( ) / = ! " % & * ; < > with ' + : ? released), and a line
// break would split its segment; the equipment number holds at most
// kEquipmentNumberLength characters. Names the container and what is wrong.
QString codecoRefusal(const QString &containerN);
inline constexpr int kEquipmentNumberLength = 17;
// The 24 segments of the gate message of one container, each line ended by CR LF.
QByteArray codecoMessage(const QString &containerN);
// containerN + ".edi" in the folder.
QString ediFileName(const QString &folder, const QString &containerN);

// The act of the header's current row for the cargo item at the current row.
report::Report actReport(const ClientDataSet &header, const ClientDataSet &item);

class ActUi
{
public:
    virtual ~ActUi() = default;
    virtual QString chooseFolder(const QString &start) = 0; // "" when cancelled
    virtual void preview(const report::PreparedReport &pages) = 0;
    virtual void error(const QString &text) = 0;
};

struct Environment
{
    QString iniPath; // setup.INI
    report::TextMeasurer measure;
};

// 4096 prints, 16384 writes the message files; anything else does nothing.
void execute(int32_t cmd, IQvUnknown *folder, ActUi &ui, const Environment &env);

} // namespace qv::act
