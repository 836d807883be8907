#pragma once
// The seven reference book editors: cargo groups, cargoes, packings, port
// districts, warehouses, storage areas and loading/discharge places. Each is a
// single-record editor; what it says about itself is its description.

#include "editorform.h"

#include <QList>

class QLineEdit;

// The description of each book, apart from its window.
namespace refbooks {
qv::RecordSpec cargoGroupSpec();
qv::RecordSpec cargoSpec();
qv::RecordSpec packingSpec();
qv::RecordSpec regionSpec();
qv::RecordSpec storageSpec();
qv::RecordSpec storagePlaceSpec();
qv::RecordSpec dockPlaceSpec();

// Coded values: display text -> stored value.
QList<QPair<QString, QString>> coveredChoices();
QList<QPair<QString, QString>> dockPlaceTypes();
} // namespace refbooks

class TrefCrgGropp : public qv::RecordForm
{
public:
    TrefCrgGropp();
};

class TfRefCargo : public qv::RecordForm
{
public:
    TfRefCargo();
};

class TfRefPacket : public qv::RecordForm
{
public:
    TfRefPacket();
};

class TfRefRegion : public qv::RecordForm
{
public:
    TfRefRegion();
};

class TfRefStorage : public qv::RecordForm
{
public:
    TfRefStorage();
};

class TfStPlace : public qv::RecordForm
{
public:
    TfStPlace();
    QLineEdit *regionEdit() const { return m_region; }

private:
    QLineEdit *m_region = nullptr;
};

class TfDockPlace : public qv::RecordForm
{
public:
    TfDockPlace();
};
