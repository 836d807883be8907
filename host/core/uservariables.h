#pragma once
// The user's variables ("getUserVariables"): plug-ins read and write them
// through the navigator; changed values are saved into the service catalog.

#include "rowsource.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace qv {

struct UserVariable {
    QVariant variable_id; // integer, may be null
    QVariant ucode;       // integer, may be null
    QString varGUID;
    QString varName;
    QString varDescr;
    qint64 varType_code = 0;
    qint64 varOrigin_type = 0;
    QString varType_name;
    qint64 varPrecision = 0;
    QVariant uVarValue; // text, or a null QVariant
    qint64 varScale = 0;
    qint64 uVarPerm = 0;
    bool changed = false; // changed since it was loaded or last saved
};

class UserVariables
{
public:
    bool Load(const RowSource &rows, QString &error);

    // The value of the first variable named exactly so (case-sensitive): a
    // null QVariant when its value is null, an invalid one when there is no
    // such variable.
    QVariant Get(const QString &name) const;

    // A name blank after trimming fails with the Russian message; an unknown
    // name changes nothing. The value is kept as text (null stays null).
    bool Set(const QString &name, const QVariant &value, QString &error);

    // The statement that saves one variable into catalog.
    static QString SaveStatement(const QString &catalog, const UserVariable &v);

    // Sends the save statement of every changed variable, in order; a variable
    // whose statement was sent successfully is not sent again until it changes.
    void Save(const QString &catalog, const std::function<bool(const QString &sql)> &send);

    int Count() const { return int(m_vars.size()); }
    const UserVariable &Items(int i) const { return m_vars.at(i); }

private:
    QList<UserVariable> m_vars;
};

} // namespace qv
