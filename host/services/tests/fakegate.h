/*
 * Stands in for a database gate in tests: every statement passed to Execute, ExecuteMulti or
 * ExecuteParams is appended to sent and answered by answer, which asks errorFor for an error text
 * and otherwise returns the text of replyFor, or of reply when replyFor is unset. Connect records
 * the password of the login info it was given and fails while connectFailures counts down.
 * Returned text pointers point into member byte arrays, so each stays valid only until the next
 * call that refills the same array. QueryInterface hands out dataTaker for IID_IDbGateData when
 * one is set, and the gate itself for its own two interfaces.
 */
#pragma once
// A data gate for tests: records every statement and answers from a script.

#include "qvGate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class FakeGate final : public IDbGate
{
public:
    // Answer to a statement: empty error text means success.
    std::function<QString(const QString &sql)> errorFor = [](const QString &) { return QString(); };
    // Used for every successful statement while replyFor is unset.
    QString reply = QStringLiteral("<DATAPACKET/>");
    // When set, the reply to each statement.
    std::function<QString(const QString &sql)> replyFor;
    // Reported by SupportsMultiRecordset; tests clear it to see how callers handle a gate without
    // multiple recordsets.
    bool multi = true;
    // Every statement text in order, failed ones included.
    QStringList sent;
    // Connect: fails while connectFailures > 0, counting down.
    int connectFailures = 0;
    // One entry per Connect call made while login is set, refused attempts included.
    QStringList passwordsSeen;
    // Not owned: the info given to SetLoginInfo must outlive every later Connect call.
    const TLoginInfo *login = nullptr;

    // When set, what the gate answers for taking its data texts over.
    IDbGateData *dataTaker = nullptr;

    // As a gate answers: its own interfaces only.
    int32_t QueryInterface(const TGUID &iid, void **obj) override
    {
        // Checked before the gate's own interfaces, so IID_IDbGateData is answered only while a
        // taker is set.
        if (iid == IID_IDbGateData && dataTaker) {
            *obj = dataTaker;
            return QV_S_OK;
        }
        const bool own = iid == IID_IDbGate || iid == IID_IQvUnknown;
        *obj = own ? this : nullptr;
        return own ? QV_S_OK : QV_E_NOINTERFACE;
    }
    // No counting: the test owns the gate and its lifetime.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void SetLoginInfo(const TLoginInfo *Info) override { login = Info; }
    void SetConnectionXml(const char *) override {}
    bool IsConnected() override { return connected; }
    bool SupportsMultiRecordset() override { return multi; }
    bool Connect(const char *&ErrorText) override
    {
        if (login)
            passwordsSeen << QString::fromUtf8(login->Password);
        if (connectFailures > 0) {
            --connectFailures;
            // Kept in a member so that ErrorText still points at live bytes after Connect returns.
            m_error = QByteArray("<p>Login failed</p>");
            ErrorText = m_error.constData();
            return false;
        }
        ErrorText = nullptr;
        connected = true;
        return true;
    }
    bool Disconnect() override { connected = false; return true; }
    bool Execute(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t, bool) override
    {
        return answer(SQL, Data, ErrorText);
    }
    bool ExecuteMulti(const char *SQL, const char *const *&Packets, int32_t &Count, const char *&ErrorText,
                      bool) override
    {
        const char *data = nullptr;
        const bool ok = answer(SQL, data, ErrorText);
        // A one-packet array held in the gate; on failure the packet is null and Count is 0.
        m_packets[0] = data;
        Packets = m_packets;
        Count = ok ? 1 : 0;
        return ok;
    }
    bool ExecuteParams(const char *SQL, const char *, const QVariant &, const char *&Data, const char *&ErrorText,
                       uint8_t, bool) override
    {
        return answer(SQL, Data, ErrorText);
    }

private:
    bool answer(const char *SQL, const char *&Data, const char *&ErrorText)
    {
        const QString sql = QString::fromUtf8(SQL);
        sent << sql;
        const QString error = errorFor(sql);
        if (!error.isEmpty()) {
            m_error = error.toUtf8();
            ErrorText = m_error.constData();
            Data = nullptr;
            return false;
        }
        // replyFor takes precedence over the fixed reply when both are set.
        m_data = (replyFor ? replyFor(sql) : reply).toUtf8();
        Data = m_data.constData();
        ErrorText = nullptr;
        return true;
    }

    bool connected = false;
    QByteArray m_error;
    QByteArray m_data;
    const char *m_packets[1] = {nullptr};
};
