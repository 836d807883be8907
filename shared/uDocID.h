#pragma once
// Identifiers of the document types, reference books and pickers: what ties a
// metadata entity to the plug-in form that edits it, and what a plug-in passes to
// the host to open another entity's folder.

#include "qvGuid.h"

#include <array>

struct TDocId {
    TGUID guid;
    const char *text; // the upper-case braced form the metadata stores

    consteval TDocId(const char *t) : guid(qvGuid(t)), text(t) {}
    constexpr operator const TGUID &() const { return guid; }
};

inline constexpr TDocId DocID_DeliveryTerms{"{9E3C1660-68B9-49B6-80ED-2AE8DA745F47}"}; // delivery terms
inline constexpr TDocId DocID_FreightPayTypes{"{9478B83B-868E-4CAE-B1F3-324E0ED8DEFA}"}; // freight payment types
inline constexpr TDocId DocID_Countries{"{F948E657-EAE8-4FB0-AE92-8A30F7343E24}"}; // countries
inline constexpr TDocId DocID_DockPlaces{"{3ED45257-C1EA-493E-A788-7B65B4162A50}"}; // loading and discharge places
inline constexpr TDocId DocID_CargoGroups{"{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}"}; // cargo groups
inline constexpr TDocId DocID_Cargoes{"{4642D83E-EF06-4B99-9B96-E881C5CD6471}"}; // cargoes
inline constexpr TDocId DocID_Packings{"{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}"}; // packings
inline constexpr TDocId DocID_Regions{"{2527F929-695E-4457-A2AD-BF06923E40CC}"}; // port districts
inline constexpr TDocId DocID_Storages{"{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}"}; // warehouses
inline constexpr TDocId DocID_StoragePlaces{"{22450818-1B48-424F-9236-0E5C94D06C85}"}; // storage areas
inline constexpr TDocId DocID_Partners{"{FEE5F202-6BCF-4599-91F7-6D7571A18975}"}; // business partners
inline constexpr TDocId DocID_CmrCargoes{"{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}"}; // commercial cargoes
inline constexpr TDocId DocID_CmrServices{"{07A65D61-8942-452C-934B-49D0A9D3A415}"}; // commercial services
inline constexpr TDocId DocID_Agreements{"{E75E0800-0499-433B-BE97-91857F572D83}"}; // contracts
inline constexpr TDocId DocID_CustomsDocTypes{"{09B89A6D-8B78-4F74-AACF-82BB7E65029E}"}; // customs document types
inline constexpr TDocId DocID_CustomsDeclarations{"{D3511002-B46F-46D5-A3B9-6D1F3504B616}"}; // customs declarations
inline constexpr TDocId DocID_VesselArrivals{"{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}"}; // vessel calls
inline constexpr TDocId DocID_LoadInstructions{"{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}"}; // load instructions
inline constexpr TDocId DocID_GU12Applications{"{470DA206-884A-4B43-ADAD-C86D3685D852}"}; // rail transport applications (form GU-12)
inline constexpr TDocId DocID_ReceivingActs{"{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}"}; // receiving acts
inline constexpr TDocId DocID_LoadOrders{"{5D81BC02-542D-4936-8187-B4E485B9A0E4}"}; // load orders
inline constexpr TDocId DocID_UnderloadLists{"{49088994-C22C-4C6B-BACC-5E0E5E6031F3}"}; // underload lists
inline constexpr TDocId DocID_BillsOfLading{"{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}"}; // bills of lading
inline constexpr TDocId DocID_CustomsShippers{"{B8FC206F-4F63-435A-BDC0-2C370BD1ADA2}"}; // earlier shipper texts for customs (`cstmShipper`)
inline constexpr TDocId DocID_CustomsConsignees{"{4996AFE7-B1B8-4736-B8A5-8A3D88BE8F0F}"}; // earlier consignee texts for customs (`cstmConsignee`)
inline constexpr TDocId DocID_CustomsCargoDescriptions{"{0F2F956C-997D-49B5-B3DF-3A01F007B5C9}"}; // earlier cargo descriptions for customs (`cstmCargoDescr`)
inline constexpr TDocId DocID_LoadPortDescriptions{"{BACE465C-F479-4894-83D1-23A13A21142A}"}; // earlier port of loading texts (`loadPort_descr`)
inline constexpr TDocId DocID_DischargePortDescriptions{"{0FD95230-8438-4C65-9BDF-4C6F1C5A9729}"}; // earlier port of discharge texts (`dischargePort_descr`)
inline constexpr TDocId DocID_DeliveryPlaces{"{EA1DFA95-9117-4E6A-BCF4-C8870B591225}"}; // earlier places of delivery (`deliveryPlace`)
inline constexpr TDocId DocID_CustomsDepartments{"{135F04FB-C2B0-4E83-B6F4-7C5FD3355620}"}; // earlier customs departments (`cstmDepatment`)
inline constexpr TDocId DocID_LoadOrderSubmitters{"{B823ADD3-CFA0-4A62-A743-2C13CC1A4841}"}; // submitters of load orders (`loSubmitter`)
inline constexpr TDocId DocID_ShipperLoadOrderDefaults{"{BE794B83-FCEE-4D7E-A442-0C8F4E1AEDF5}"}; // remembered sets of customs shipper, delivery term, place of delivery and customs department of a shipper (`exp_vrefLoQuadSet`)
inline constexpr TDocId DocID_BllShippers{"{431D454F-950F-4E1A-92D2-835BE7DB8E86}"}; // earlier shipper texts for bills of lading (`bllShipper`)
inline constexpr TDocId DocID_BllConsignees{"{8D395A86-2162-4296-BE36-E8FB86E43350}"}; // earlier consignee texts for bills of lading (`bllConsignee`)
inline constexpr TDocId DocID_BllGoodsDescriptions{"{1BCDFFDF-1163-487D-B049-CE70CF993952}"}; // earlier goods descriptions (`bllGoodsDescr`)
inline constexpr TDocId DocID_BllPlacesOfIssue{"{72FF637B-B9B9-4205-9826-0E9378F0B14B}"}; // earlier places of issue (`bllPlaceOfIssue`)
inline constexpr TDocId DocID_AgreementBllDefaults{"{95EB262C-1953-4B2A-8F25-0E43A14888AC}"}; // remembered pairs of bill shipper and customs consignee of a forwarding contract (`exp_vrefBllDoubleSet`)
inline constexpr TDocId DocID_QuantityUnits{"{76EFD4DB-7AD2-42B3-BCD7-C0EB4FC9A2A9}"}; // units of quantity
inline constexpr TDocId DocID_Consignees{"{AEEDD7FB-3DD2-447C-9F30-FFB8B49A1444}"}; // consignees
inline constexpr TDocId DocID_ShipperContracts{"{94D63ED9-7D2A-47FA-B239-D96A8AC380B6}"}; // contracts of one shipper
inline constexpr TDocId DocID_CustomsCargoCodes{"{B8AE33EB-3689-4FE6-9908-1E6D8DC09776}"}; // customs cargo codes of one declaration
inline constexpr TDocId DocID_Vehicles{"{69E2755D-E697-4A90-9C4D-24416DF5D463}"}; // vessels

inline constexpr std::array<const TDocId *, 42> allDocIds = {
    &DocID_DeliveryTerms,
    &DocID_FreightPayTypes,
    &DocID_Countries,
    &DocID_DockPlaces,
    &DocID_CargoGroups,
    &DocID_Cargoes,
    &DocID_Packings,
    &DocID_Regions,
    &DocID_Storages,
    &DocID_StoragePlaces,
    &DocID_Partners,
    &DocID_CmrCargoes,
    &DocID_CmrServices,
    &DocID_Agreements,
    &DocID_CustomsDocTypes,
    &DocID_CustomsDeclarations,
    &DocID_VesselArrivals,
    &DocID_LoadInstructions,
    &DocID_GU12Applications,
    &DocID_ReceivingActs,
    &DocID_LoadOrders,
    &DocID_UnderloadLists,
    &DocID_BillsOfLading,
    &DocID_CustomsShippers,
    &DocID_CustomsConsignees,
    &DocID_CustomsCargoDescriptions,
    &DocID_LoadPortDescriptions,
    &DocID_DischargePortDescriptions,
    &DocID_DeliveryPlaces,
    &DocID_CustomsDepartments,
    &DocID_LoadOrderSubmitters,
    &DocID_ShipperLoadOrderDefaults,
    &DocID_BllShippers,
    &DocID_BllConsignees,
    &DocID_BllGoodsDescriptions,
    &DocID_BllPlacesOfIssue,
    &DocID_AgreementBllDefaults,
    &DocID_QuantityUnits,
    &DocID_Consignees,
    &DocID_ShipperContracts,
    &DocID_CustomsCargoCodes,
    &DocID_Vehicles,
};
