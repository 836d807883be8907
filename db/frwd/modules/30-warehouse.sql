-- Receiving acts: cargo arriving at the warehouse by rail or road, with its
-- cargo items (read later by the load orders, the reports and the history
-- search), the delivery terms the items name, and the lists behind the act's
-- pickers that no other family keeps.

-- ---------------------------------------------------------------- contract services
-- An item's contract service must be a cargo handling line: services carry
-- the identifier the receiving act looks for, and their contract lines show it.
alter table cmrService add column serviceGUID nvarchar(38) collate RU_CI;
update cmrService set serviceGUID = '{44E159D8-A63E-49B6-8A23-F59DEA18C61C}' where service_id = 1;

drop view vcmrAgrService;
create view vcmrAgrService as
select l.agrService_id, l.agreement_code, l.serviceAmount, l.service_code, s.service_rname, l.comerCargo_code,
       g.comerCargo_rshort as comerCargo_name, g.comerCargo_nativeCode, l.agrService_rem, s.serviceGUID
from cmrAgrService l
join cmrService s on s.service_id = l.service_code
left join cmrCargo g on g.comerCargo_id = l.comerCargo_code;

-- ---------------------------------------------------------------- delivery terms
create table refDeliveryTerm (
    deliveryTerm_id nchar(3) not null primary key collate RU_CI,
    deliveryTerm_rname nvarchar(100) collate RU_CI,
    deliveryTerm_ename nvarchar(100) collate RU_CI
);

create view vrefDeliveryTerm as
select deliveryTerm_id, deliveryTerm_rname, deliveryTerm_ename from refDeliveryTerm;

-- ---------------------------------------------------------------- receiving acts
-- recAct_status: 0 current. createRowDate / latestEntry*: when and by whom the
-- act was entered and last saved.
create table expRecAct (
    recAct_id integer primary key autoincrement,
    recAct_number nvarchar(15) collate RU_CI,
    recAct_date datetime,
    recAct_status int not null default 0,
    mainCargo_code int references refCargo (cargo_id),
    storage_code int references refStorage (storage_id),
    agreement_code int references cmrAgreement (agreement_id),
    waybillNumber nvarchar(30) collate RU_CI,
    waybillDate datetime,
    waybillDirectDate datetime,
    carrierType nchar(1) collate RU_CI check (carrierType is null or carrierType in ('Ж', 'А')),
    carrierNumber nvarchar(30) collate RU_CI,
    gu12doc_code int references rwGU12doc (gu12doc_id),
    shippingPlace_code int references refDockPlace (dockPlace_id),
    shipper_code int references refPartner (partner_id),
    trader_code int references refPartner (partner_id),
    consignee_rname nvarchar(255) collate RU_CI,
    destCountry_a2code char(2) collate RU_CI references refCountry (country_a2id),
    remark nvarchar(255) collate RU_CI,
    remarkSpecial nvarchar(255) collate RU_CI,
    colConfigName nvarchar(100) collate RU_CI,
    EID_STVDR nvarchar(38) collate RU_CI,
    createRowUser nvarchar(30) collate RU_CI,
    createRowDate datetime,
    latestEntryUser nvarchar(30) collate RU_CI,
    latestEntryDate datetime
);
create index expRecAct_number on expRecAct (recAct_number);
create index expRecAct_carrier on expRecAct (carrierNumber);

-- One cargo item of an act; raItem_SN is its number there.
create table expRaItem (
    raItem_id integer primary key autoincrement,
    recAct_code int not null references expRecAct (recAct_id),
    raItem_SN int,
    cargo_code int references refCargo (cargo_id),
    cargoDescr nvarchar(255) collate RU_CI,
    containerN nvarchar(30) collate RU_CI,
    containerT nvarchar(5) collate RU_CI,
    containerS nvarchar(2) collate RU_CI,
    containerF decimal(4, 2),
    contSeal nvarchar(40) collate RU_CI,
    contWght decimal(6, 2),
    splace_code int references refStoragePlace (splace_id),
    stack nvarchar(10) collate RU_CI,
    raiComWghtGr decimal(12, 3),
    raiComWghtNt decimal(12, 3),
    raiComPktCnt int,
    raiComPkgCnt int,
    raiComTtlLng decimal(12, 3),
    raiComTtlVlm decimal(12, 3),
    packet_code int references refPacket (packet_id),
    package_code int references refPacket (packet_id),
    agrService_code int references cmrAgrService (agrService_id),
    cstmDeclDoc_code int references cstmDeclDoc (cstmDeclDoc_id),
    cstmDeclCargo_code int references cstmDeclCargo (cstmDeclCargo_id),
    cstmCargo_code nvarchar(12) collate RU_CI,
    cstmRegDoc nvarchar(10) collate RU_CI,
    contractNo nvarchar(60) collate RU_CI,
    contractAppendix nvarchar(60) collate RU_CI,
    specificationNo nvarchar(60) collate RU_CI,
    orderNo nvarchar(60) collate RU_CI,
    orderDate datetime,
    orderRow nvarchar(60) collate RU_CI,
    certificateNo nvarchar(60) collate RU_CI,
    certificateDate nvarchar(60) collate RU_CI,
    certificateRow nvarchar(60) collate RU_CI,
    deliveryNo nvarchar(60) collate RU_CI,
    deliveryRow nvarchar(60) collate RU_CI,
    deliveryTerm_code nchar(3) collate RU_CI references refDeliveryTerm (deliveryTerm_id),
    deliveryPlace nvarchar(100) collate RU_CI,
    deliveryLot nvarchar(60) collate RU_CI,
    tareWeight decimal(12, 3),
    waybillWeight decimal(12, 3),
    refuseWeight decimal(12, 3),
    refusePercent decimal(4, 2),
    markingFactory nvarchar(60) collate RU_CI,
    markingClient nvarchar(60) collate RU_CI,
    markingBarCode nvarchar(60) collate RU_CI,
    markingOnBoard nvarchar(60) collate RU_CI,
    maikingPlace nvarchar(60) collate RU_CI,
    maikingPart nvarchar(60) collate RU_CI,
    cargoStandart nvarchar(60) collate RU_CI,
    cargoQuality nvarchar(60) collate RU_CI,
    cargoMark nvarchar(60) collate RU_CI,
    cargoSizeS nvarchar(60) collate RU_CI,
    cargoSizeT1 nvarchar(60) collate RU_CI,
    cargoSizeT2 nvarchar(60) collate RU_CI,
    cargoSizeW1 nvarchar(60) collate RU_CI,
    cargoSizeW2 nvarchar(60) collate RU_CI,
    cargoSizeL1 nvarchar(60) collate RU_CI,
    cargoSizeL2 nvarchar(60) collate RU_CI,
    remark nvarchar(255) collate RU_CI,
    remark2 nvarchar(255) collate RU_CI,
    damageDescr ntext collate RU_CI,
    ID_STVDR nvarchar(38) collate RU_CI,
    ID_SHPR nvarchar(38) collate RU_CI,
    shpdCargo_code int references shpdCargo (shpdCargo_id),
    latestEntryUser nvarchar(30) collate RU_CI,
    latestEntryDate datetime,
    deleteRowUser nvarchar(30) collate RU_CI,
    deleteRowDate datetime
);
create index expRaItem_act on expRaItem (recAct_code, raItem_SN);
create index expRaItem_shpdCargo on expRaItem (shpdCargo_code);

-- The act as its form loads it.
create view vexpRecActCard as
select a.recAct_id, a.recAct_number, a.recAct_date, a.recAct_status, a.mainCargo_code,
       a.storage_code, s.storage_name, s.storage_sname,
       a.agreement_code, g.agrNumber, g.agrStartDate,
       g.client_code, cl.partner_rname as client_rname, cl.partner_ename as client_ename,
       g.executor_code, ex.partner_rname as executor_rname, ex.partner_ename as executor_ename,
       a.waybillNumber, a.waybillDate, a.waybillDirectDate, a.carrierType, a.carrierNumber,
       a.gu12doc_code, gu.gu12doc_number, gu.gu12doc_regDate,
       a.shippingPlace_code, dp.dockPlace_type as shippingPlace_type, dp.dockPlace_rname as shippingPlace_rname,
       dp.dockPlace_ename as shippingPlace_ename, dp.dockPlace_nativeCode as shippingPlace_nativeCode,
       dp.country_a2code as shippingCountry_a2code, dc.country_rname as shippingCountry_rname,
       a.shipper_code, sh.partner_rname as shipper_rname, sh.partner_ename as shipper_ename,
       sh.partner_rsname as shipper_rsname,
       a.trader_code, tr.partner_rname as trader_rname, tr.partner_ename as trader_ename,
       a.consignee_rname,
       a.destCountry_a2code, c.country_rname as destCountry_rname, c.country_ename as destCountry_ename,
       a.remark, a.remarkSpecial, a.colConfigName, a.EID_STVDR,
       a.createRowUser, a.createRowDate, a.latestEntryUser, a.latestEntryDate
from expRecAct a
left join refStorage s on s.storage_id = a.storage_code
left join cmrAgreement g on g.agreement_id = a.agreement_code
left join refPartner cl on cl.partner_id = g.client_code
left join refPartner ex on ex.partner_id = g.executor_code
left join rwGU12doc gu on gu.gu12doc_id = a.gu12doc_code
left join refDockPlace dp on dp.dockPlace_id = a.shippingPlace_code
left join refCountry dc on dc.country_a2id = dp.country_a2code
left join refPartner sh on sh.partner_id = a.shipper_code
left join refPartner tr on tr.partner_id = a.trader_code
left join refCountry c on c.country_a2id = a.destCountry_a2code;

-- The folder's list: one row per act with its totals.
create view vexpRecAct as
select a.recAct_id, a.recAct_number, a.recAct_date, a.recAct_status, a.storage_name, a.storage_sname,
       a.agrNumber, a.client_rname, a.shipper_rname, a.trader_rname, a.consignee_rname, a.destCountry_rname,
       a.waybillNumber, a.waybillDate, a.carrierType, a.carrierNumber, a.gu12doc_number, a.remark,
       (select count(*) from expRaItem i where i.recAct_code = a.recAct_id and i.deleteRowDate is null) as itemCount,
       (select sum(i.raiComWghtGr) from expRaItem i where i.recAct_code = a.recAct_id and i.deleteRowDate is null)
           as WghtGr,
       (select sum(i.raiComWghtNt) from expRaItem i where i.recAct_code = a.recAct_id and i.deleteRowDate is null)
           as WghtNt
from vexpRecActCard a;

-- Receiving act items with their act and every name they show: the act form's
-- item list, the load orders' source of items (raItem_code) and the reports.
-- Items removed from an act keep their row (deleteRowDate) and are left out.
create view vexpRaItem as
select i.raItem_id, i.raItem_id as raItem_code, i.recAct_code, i.raItem_SN,
       a.recAct_number, a.recAct_date, a.waybillNumber, a.waybillDate, a.carrierType, a.carrierNumber,
       a.shipper_code, sh.partner_rname as shipper_rname, sh.partner_rsname as shipper_rsname,
       a.consignee_rname, a.createRowDate,
       i.cargo_code, cg.cargo_rshort, cg.cargo_rname, cg.cargo_eshort, cg.cargo_ename,
       i.cargoDescr, i.containerN, i.containerT, i.containerS, i.containerF, i.contSeal, i.contWght,
       i.splace_code, sp.splace_name, sp.storage_code, st.storage_name, st.storage_sname, i.stack,
       i.raiComWghtGr, i.raiComWghtNt, i.raiComPktCnt, i.raiComPkgCnt, i.raiComTtlLng, i.raiComTtlVlm,
       i.packet_code, pk.packet_rshort, pk.packet_rname, pk.packet_eshort, pk.packet_ename,
       i.package_code, pg.packet_rshort as package_rshort, pg.packet_rname as package_rname,
       pg.packet_eshort as package_eshort, pg.packet_ename as package_ename,
       i.agrService_code, ags.agreement_code, ag.agrNumber, ag.agrStartDate, ags.comerCargo_code,
       cc.comerCargo_nativeCode, cc.comerCargo_rshort as comerCargo_name,
       i.cstmDeclDoc_code, dd.cstmDocType_code, dd.cstmDocNumber,
       i.cstmDeclCargo_code, dc.cstmDeclCargo_SN, i.cstmCargo_code, dc.cargoDescription as cstmDeclCargo_descr,
       i.cstmRegDoc, i.contractNo, i.contractAppendix, i.specificationNo, i.orderNo, i.orderDate, i.orderRow,
       i.certificateNo, i.certificateDate, i.certificateRow, i.markingFactory, i.markingClient, i.markingBarCode,
       i.markingOnBoard, i.maikingPlace, i.maikingPart, i.deliveryNo, i.deliveryRow, i.deliveryPlace,
       i.deliveryTerm_code, i.deliveryLot, i.cargoStandart, i.cargoQuality, i.cargoMark, i.tareWeight,
       i.refuseWeight, i.refusePercent, i.waybillWeight, i.cargoSizeT1, i.cargoSizeT2, i.cargoSizeW1,
       i.cargoSizeW2, i.cargoSizeL1, i.cargoSizeL2, i.cargoSizeS, i.remark, i.remark2, i.damageDescr,
       i.ID_STVDR, i.ID_SHPR, i.shpdCargo_code,
       i.latestEntryUser, i.latestEntryDate, i.deleteRowUser, i.deleteRowDate
from expRaItem i
join expRecAct a on a.recAct_id = i.recAct_code
left join refPartner sh on sh.partner_id = a.shipper_code
left join refCargo cg on cg.cargo_id = i.cargo_code
left join refStoragePlace sp on sp.splace_id = i.splace_code
left join refStorage st on st.storage_id = sp.storage_code
left join refPacket pk on pk.packet_id = i.packet_code
left join refPacket pg on pg.packet_id = i.package_code
left join cmrAgrService ags on ags.agrService_id = i.agrService_code
left join cmrAgreement ag on ag.agreement_id = ags.agreement_code
left join cmrCargo cc on cc.comerCargo_id = ags.comerCargo_code
left join cstmDeclDoc dd on dd.cstmDeclDoc_id = i.cstmDeclDoc_code
left join cstmDeclCargo dc on dc.cstmDeclCargo_id = i.cstmDeclCargo_code
where i.deleteRowDate is null;

-- ---------------------------------------------------------------- the act's pickers
-- Consignees: partners in that role and the texts earlier acts were given.
create view vexpConsignee as
select partner_rname as consignee_rname, partner_ename as consignee_ename from refPartner where partner_roles & 4 <> 0
union
select consignee_rname, null from expRecAct where consignee_rname is not null and consignee_rname <> '';

-- Customs commodity codes of the declared cargoes.
create view vexpCstmCargoCode as
select c.cstmCargo_code, c.cstmDeclDoc_code, c.cstmDeclCargo_SN, c.cargoDescription as cstmDeclCargo_descr,
       d.cstmDocType_code, d.cstmDocNumber
from cstmDeclCargo c
join cstmDeclDoc d on d.cstmDeclDoc_id = c.cstmDeclDoc_code
where c.cstmCargo_code is not null;

-- ---------------------------------------------------------------- demo rows
insert into refDeliveryTerm (deliveryTerm_id, deliveryTerm_rname, deliveryTerm_ename)
values ('FOB', 'Франко борт', 'Free on board'),
       ('CFR', 'Стоимость и фрахт', 'Cost and freight'),
       ('CIF', 'Стоимость, страхование и фрахт', 'Cost, insurance and freight'),
       ('FCA', 'Франко перевозчик', 'Free carrier'),
       ('EXW', 'Франко завод', 'Ex works'),
       ('DAP', 'Поставка в месте назначения', 'Delivered at place');

-- The demo's receiving act is entered through its save procedures (db/frwd/demo).
