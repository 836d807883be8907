/*
 * Keeps the user's variables as read from a row source, answers reads by name, stores writes as
 * text and marks the variables they change, then sends one save statement per marked variable
 * through a sender the caller gives. Load must run before the others. Get and Set search the list
 * in order and act only on the first exact match of the name.
 */
#include "uservariables.h"

#include "sqlliteral.h"

namespace qv {

bool UserVariables::Load(const RowSource &rows, QString &error)
{
    RowColumns c;
    // Columns are found by name once; a missing column fails before the list is cleared, so the
    // variables loaded earlier stay as they were.
    if (!c.resolve(rows,
                   {"variable_id", "ucode", "varGUID", "varName", "varDescr", "varType_code", "varOrigin_type",
                    "varType_name", "varPrecision", "uVarValue", "varScale", "uVarPerm"},
                   error))
        return false;
    m_vars.clear();
    for (int r = 0; r < rows.rowCount(); ++r) {
        UserVariable v;
        const QVariant id = rows.value(r, c[0]);
        // The two ids keep a null as an invalid QVariant instead of reading it as a number.
        v.variable_id = id.isNull() ? QVariant() : QVariant(rowInt(rows, r, c[0]));
        const QVariant ucode = rows.value(r, c[1]);
        v.ucode = ucode.isNull() ? QVariant() : QVariant(rowInt(rows, r, c[1]));
        v.varGUID = rowText(rows, r, c[2]);
        v.varName = rowText(rows, r, c[3]);
        v.varDescr = rowText(rows, r, c[4]);
        v.varType_code = rowInt(rows, r, c[5]);
        v.varOrigin_type = rowInt(rows, r, c[6]);
        v.varType_name = rowText(rows, r, c[7]);
        v.varPrecision = rowInt(rows, r, c[8]);
        const QVariant value = rows.value(r, c[9]);
        v.uVarValue = value.isNull() ? QVariant() : QVariant(value.toString());
        v.varScale = rowInt(rows, r, c[10]);
        v.uVarPerm = rowInt(rows, r, c[11]);
        m_vars.append(v);
    }
    return true;
}

QVariant UserVariables::Get(const QString &name) const
{
    for (const UserVariable &v : m_vars)
        if (v.varName == name)
            return v.uVarValue.isNull() ? QVariant(QMetaType(QMetaType::QString)) : v.uVarValue;
    return {};
}

bool UserVariables::Set(const QString &name, const QVariant &value, QString &error)
{
    if (name.trimmed().isEmpty()) {
        error = QStringLiteral("Не указана имя переменной пользователя");
        return false;
    }
    for (UserVariable &v : m_vars) {
        if (v.varName != name)
            continue;
        const QVariant text = value.isNull() ? QVariant() : QVariant(value.toString());
        // Null and empty text count as different here: setting "" on a null value marks a change,
        // while writing the same text again leaves the variable unmarked.
        if (text.isNull() != v.uVarValue.isNull() || text.toString() != v.uVarValue.toString()) {
            v.uVarValue = text;
            v.changed = true;
        }
        break;
    }
    return true;
}

QString UserVariables::SaveStatement(const QString &catalog, const UserVariable &v)
{
    return QStringLiteral("exec ") + catalog + QStringLiteral("..qvUVariable_save ")
           + sqlNamedParam(QStringLiteral("variable_id"), sqlIntLiteral(v.variable_id)) + QStringLiteral(", ")
           + sqlNamedParam(QStringLiteral("ucode"), sqlIntLiteral(v.ucode)) + QStringLiteral(", @varValue = ")
           + sqlTextLiteral(v.uVarValue);
}

void UserVariables::Save(const QString &catalog, const std::function<bool(const QString &sql)> &send)
{
    // A variable whose send returns false stays marked and is sent again by the next Save.
    for (UserVariable &v : m_vars)
        if (v.changed && send(SaveStatement(catalog, v)))
            v.changed = false;
}

} // namespace qv
