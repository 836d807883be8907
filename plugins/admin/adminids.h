#pragma once
// The document types of the administration library; they are its own and are
// not listed with the document types other libraries share.

#include "qvGuid.h"

constexpr TGUID DocID_Entities = qvGuid("{E3894595-82CC-4667-A114-8CB2E87A3392}");
constexpr TGUID DocID_UserGroups = qvGuid("{9BB6DDC1-3BBE-4148-AC64-BA1CDBA394C4}");
constexpr TGUID DocID_Users = qvGuid("{674896DE-4D11-431E-A8D7-33BB880E6488}");
// The catalog picker of the entity card: a folder of the host, no form here.
constexpr TGUID DocID_EntityCatalogs = qvGuid("{7888DA44-B6B6-4DBD-931A-885CAB01DB72}");
