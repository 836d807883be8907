#pragma once
// A navigator that records every statement and answers from prepared packets,
// and the metadata and packet helpers the folder tests share.

#include "folder.h"
#include "qvGate.h"
#include "qv/clientdataset.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace qv::test {

class FakeNavigator : public INavigator
{
public:
    QStringList sent;                    // every statement, in order
    QHash<QString, QByteArray> answers;  // statement -> packet
    std::function<QByteArray(const QString &)> answer; // asked when no prepared answer fits
    QHash<QString, QVariant> variables;  // user variables; absent: no such variable
    QByteArray lastData;
    // How the data texts may be taken over: not at all (no such interface),
    // never (the gate keeps each), or as a gate gives up a large packet (its
    // bytes move to the caller, the next text is written elsewhere).
    enum class Taking { NoInterface, Refused, Given };
    Taking taking = Taking::NoInterface;
    int given = 0; // texts taken over

    int32_t QueryInterface(const TGUID &iid, void **obj) override
    {
        if (iid == IID_IDbGateData && taking != Taking::NoInterface) {
            *obj = static_cast<IDbGateData *>(&m_taker);
            return QV_S_OK;
        }
        *obj = nullptr;
        return QV_E_NOINTERFACE;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetAppHandle() override { return 0; }
    QvHandle GetMainWindow() override { return 0; }
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t, bool, bool) override
    {
        const QString sql = QString::fromUtf8(SQL);
        sent << sql;
        Data = nullptr;
        ErrorText = nullptr;
        if (answers.contains(sql))
            lastData = answers.value(sql);
        else if (answer)
            lastData = answer(sql);
        else
            lastData.clear();
        if (lastData.isEmpty()) {
            ErrorText = "Ошибка выполнения запроса";
            return false;
        }
        lastData.detach(); // the gate's own bytes, as a gate's buffer is
        Data = lastData.constData();
        return true;
    }
    bool OpenMultiQuery(const char *, const char *const *&, int32_t &, const char *&, bool, bool) override
    {
        return false;
    }
    bool OpenQueryParams(const char *, const char *, const QVariant &, const char *&, const char *&, uint8_t, bool,
                         bool) override
    {
        return false;
    }
    int32_t SelectFromFolder(const TGUID &, const TRefExecuteParam *, int32_t, IQvExtention *, const char *&) override
    {
        return resUnsupported;
    }
    int32_t ExecFolderCommand(const TGUID &, int32_t, const TRefExecuteParam *, int32_t, IQvUnknown *,
                              const char *&) override
    {
        return resUnsupported;
    }
    const char *GetUserInfo(uint8_t) override { return ""; }
    QVariant GetUserVariable(const char *Name) override { return variables.value(QString::fromUtf8(Name)); }
    void SetUserVariable(const char *Name, const QVariant &Value, bool, bool) override
    {
        variables[QString::fromUtf8(Name)] = Value;
    }

private:
    struct Taker final : IDbGateData {
        FakeNavigator *nav;
        explicit Taker(FakeNavigator *n) : nav(n) {}
        int32_t QueryInterface(const TGUID &, void **obj) override
        {
            *obj = nullptr;
            return QV_E_NOINTERFACE;
        }
        int32_t AddRef() override { return 1; }
        int32_t Release() override { return 1; }
        bool TakeData(const char *Data, QByteArray &Bytes) override
        {
            if (nav->taking != Taking::Given || !Data || Data != nav->lastData.constData())
                return false;
            Bytes = std::move(nav->lastData);
            nav->lastData = QByteArray();
            ++nav->given;
            return true;
        }
    } m_taker{this};
};

// A packet of text and integer fields: an integer field is named with a
// leading '#' in fields ("#id"), every other field is a string of 50.
inline QByteArray packetOf(const QStringList &fields, const QList<QVariantList> &rows)
{
    QList<Field> defs;
    for (const QString &f : fields) {
        if (f.startsWith(QLatin1Char('#')))
            defs << Field(f.mid(1), FieldType::Integer);
        else
            defs << Field(f, FieldType::String, 50);
    }
    ClientDataSet ds;
    ds.createDataSet(defs);
    for (const QVariantList &row : rows) {
        ds.append();
        for (int i = 0; i < row.size(); ++i)
            ds.setValue(i, row[i]);
        ds.post();
    }
    return ds.packet();
}

// The packet small with its first row repeated until it holds at least bytes.
inline QByteArray repeatedRows(const QByteArray &small, std::size_t bytes)
{
    const qsizetype at = small.indexOf("<ROW "); // not <ROWDATA>
    const qsizetype end = small.indexOf("/>", at) + 2;
    const QByteArray rows = small.mid(at, end - at);
    QByteArray out = small.left(at);
    out.reserve(qsizetype(bytes) + small.size());
    while (std::size_t(out.size()) < bytes)
        out += rows;
    return out + small.mid(end);
}

// Rows of a packet as "a|b|c" lines, in their order.
inline QStringList rowsOf(const QByteArray &packet)
{
    QStringList out;
    ClientDataSet ds;
    if (!ds.loadPacket(packet))
        return out;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList cells;
        for (int f = 0; f < ds.fieldCount(); ++f)
            cells << ds.text(f);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Hand-built metadata and an environment over it.
struct Metadata {
    TEntitys entities;
    TEntRelations relations;
    TUserInfo user;
    FakeNavigator nav;
    QStringList errors;
    FolderEnvironment env;
    TNodePrototype root;

    Metadata()
    {
        env.navigator = &nav;
        env.entities = &entities;
        env.relations = &relations;
        env.user = &user;
        env.showError = [this](const QString &e) { errors << e; };
    }

    TEntity *entity(int id, const QString &type, const QString &name, const QString &guid = QString())
    {
        auto e = std::make_unique<TEntity>();
        e->entity_id = id;
        e->ecName = QStringLiteral("cat");
        e->owner = QStringLiteral("dbo");
        e->entType = type;
        e->entName = name;
        e->entGUID = guid;
        return entities.Append(std::move(e));
    }

    static TEntParm *parm(TEntity *e, int id, const QString &name, int sign = 0)
    {
        auto p = std::make_unique<TEntParm>();
        p->Entity = e;
        p->parm_id = id;
        p->parmName = name;
        p->parmDescr = name + QStringLiteral(" descr");
        p->specialSign = sign;
        return e->Parms.Append(std::move(p));
    }

    TEntRelation *relation(int master, int detail, const QStringList &pairs)
    {
        auto r = std::make_unique<TEntRelation>();
        r->masterEntity_code = master;
        r->detailEntity_code = detail;
        r->Parms = pairs;
        return relations.Append(std::move(r));
    }

    static TNodePrototype *node(TNodePrototype *parent, qint64 entityCode)
    {
        TNodePrototype *n = parent->Children.Add();
        n->entity_code = entityCode;
        return n;
    }
};

} // namespace qv::test
