-- Vessel loading documents: load instructions, load orders with their items,
-- bills of lading with their goods lines and links to load order items, and
-- underload lists; the lists of earlier texts their pickers offer; demo rows.

-- How the freight of a bill is paid; its text is printed on the bill.
create table refFreightPay (
    freightPay_id integer primary key autoincrement,
    freightPay_type nvarchar(255) collate RU_CI not null
);

create view vrefFreightPay as
select freightPay_id, freightPay_type from refFreightPay;

create table expLoadInstruction (
    loadInst_id integer primary key autoincrement,
    arrival_code int references dspVesselArrival (arrival_id),
    loadInst_number nvarchar(10) collate RU_CI,
    loadInst_date datetime,
    stvdAgr_code int references cmrAgreement (agreement_id),
    frwdAgr_code int references cmrAgreement (agreement_id),
    shipper_code int references refPartner (partner_id),
    cargoCounts nvarchar(255) collate RU_CI,
    unitOfQuantity nvarchar(10) collate RU_CI,
    cstmShipper ntext collate RU_CI,
    cstmConsignee ntext collate RU_CI,
    cstmCargoDescr ntext collate RU_CI,
    bllPlaceOfIssue nvarchar(255) collate RU_CI,
    bllShipper ntext collate RU_CI,
    bllConsignee ntext collate RU_CI,
    bllNotifyAddress ntext collate RU_CI,
    bllGoodsDescr ntext collate RU_CI,
    bllMarked nvarchar(255) collate RU_CI,
    freightPay_code int references refFreightPay (freightPay_id),
    freightChapterParty_date datetime,
    deliveryTerm_code nchar(3) collate RU_CI,
    deliveryPlace nvarchar(100) collate RU_CI,
    contractNumber nvarchar(60) collate RU_CI,
    dischargePort_code int references refDockPlace (dockPlace_id),
    dischargePort_descr nvarchar(255) collate RU_CI,
    loadPort_descr nvarchar(255) collate RU_CI,
    countryOfOrigin_a2code char(2) collate RU_CI references refCountry (country_a2id),
    countryOfDestin_a2code char(2) collate RU_CI references refCountry (country_a2id)
);

-- loadOrder_status: 1 draft, 2 at customs, 4 in work, 8 loaded, 16 archive.
create table expLoadOrder (
    loadOrder_id integer primary key autoincrement,
    arrival_code int references dspVesselArrival (arrival_id),
    loadInst_code int references expLoadInstruction (loadInst_id),
    frwdAgr_code int references cmrAgreement (agreement_id),
    stvdAgr_code int references cmrAgreement (agreement_id),
    shipper_code int references refPartner (partner_id),
    loadOrder_number nvarchar(10) collate RU_CI,
    loadOrder_date datetime,
    loadOrder_status int check (loadOrder_status is null or loadOrder_status in (1, 2, 4, 8, 16)),
    inCstmNumber nvarchar(30) collate RU_CI,
    cstmShipper ntext collate RU_CI,
    cstmConsignee ntext collate RU_CI,
    cstmCargoDescr ntext collate RU_CI,
    cargoTNVEDcodes nvarchar(255) collate RU_CI,
    cstmDepatment nvarchar(255) collate RU_CI,
    bllShipper ntext collate RU_CI,
    bllConsignee ntext collate RU_CI,
    bllGoodsDescr ntext collate RU_CI,
    bllNotifyAddress ntext collate RU_CI,
    vesselLot nvarchar(100) collate RU_CI,
    deliveryTerm_code nchar(3) collate RU_CI,
    deliveryPlace nvarchar(100) collate RU_CI,
    loadPort_descr nvarchar(255) collate RU_CI,
    dischargePort_code int references refDockPlace (dockPlace_id),
    dischargePort_descr nvarchar(255) collate RU_CI,
    intermedPort_code int references refDockPlace (dockPlace_id),
    cstmRemark1 ntext collate RU_CI,
    cstmRemark2 ntext collate RU_CI,
    stvdRemark1 ntext collate RU_CI,
    stvdRemark2 ntext collate RU_CI,
    loConfigName nvarchar(60) collate RU_CI
);

-- raItem_code is the receiving act item the quantities are taken from.
create table expLoadOrderItem (
    loItem_id integer primary key autoincrement,
    loadOrder_code int not null references expLoadOrder (loadOrder_id),
    loItem_status int not null default 0,
    loItem_SN int,
    raItem_code int references expRaItem (raItem_id),
    loiWghtGr decimal(12, 3),
    loiWghtNt decimal(12, 3),
    loiPktCnt int,
    loiPkgCnt int,
    loiTtlLng decimal(12, 3),
    loiTtlVlm decimal(12, 3)
);
-- The save procedures sum an act item's orders inside their transaction.
create index expLoadOrderItem_raItem on expLoadOrderItem (raItem_code);
create index expLoadOrderItem_order on expLoadOrderItem (loadOrder_code);

-- bll_type: 'B' bill of lading, 'M' mate's receipt.
create table expBillOfLading (
    bll_id integer primary key autoincrement,
    arrival_code int references dspVesselArrival (arrival_id),
    loadInst_code int references expLoadInstruction (loadInst_id),
    bll_type nvarchar(3) collate RU_CI check (bll_type is null or bll_type in ('B', 'M')),
    bllNumber nvarchar(30) collate RU_CI,
    bllRefNo nvarchar(20) collate RU_CI,
    bllMarked nvarchar(255) collate RU_CI,
    bllPlaceOfIssue nvarchar(255) collate RU_CI,
    bllDateOfIssue datetime,
    bllShipper ntext collate RU_CI,
    bllConsignee ntext collate RU_CI,
    bllGoodsDescr ntext collate RU_CI,
    bllNotifyAddress ntext collate RU_CI,
    freightPay_code int references refFreightPay (freightPay_id),
    freightChapterParty_date datetime,
    dischargePort_descr nvarchar(255) collate RU_CI,
    dischargePort_code int references refDockPlace (dockPlace_id),
    loadPort_descr nvarchar(255) collate RU_CI,
    countryOfOrigin_a2code char(2) collate RU_CI references refCountry (country_a2id),
    countryOfDestin_a2code char(2) collate RU_CI references refCountry (country_a2id),
    masterRemarks ntext collate RU_CI,
    numberOfOriginal nvarchar(60) collate RU_CI
);

create table expBllGood (
    bllGood_id integer primary key autoincrement,
    bll_code int not null references expBillOfLading (bll_id),
    bllGoodsDescr ntext collate RU_CI,
    man_goodsDescr ntext collate RU_CI,
    cargoMark nvarchar(60) collate RU_CI,
    cargoSizeS nvarchar(60) collate RU_CI,
    blgWghtGr decimal(12, 3),
    blgWghtNt decimal(12, 3),
    blgTtlLng decimal(12, 3),
    blgTtlVlm decimal(12, 3),
    blgPktCnt int,
    blgPkgCnt int,
    packet_code int references refPacket (packet_id),
    package_code int references refPacket (packet_id),
    colorMark nvarchar(255) collate RU_CI,
    origin nvarchar(255) collate RU_CI,
    brand nvarchar(255) collate RU_CI,
    unitOfQuantity nvarchar(10) collate RU_CI
);

create table expBll2loItem (
    exp_bll_items_id integer primary key autoincrement,
    bll_code int not null references expBillOfLading (bll_id),
    loItem_code int not null references expLoadOrderItem (loItem_id),
    bliWghtGr decimal(12, 3),
    bliWghtNt decimal(12, 3),
    bliPktCnt int,
    bliPkgCnt int,
    bliTtlLng decimal(12, 3),
    bliTtlVlm decimal(12, 3)
);
create index expBll2loItem_loItem on expBll2loItem (loItem_code);

create table expUnderloadList (
    underloadList_id integer primary key autoincrement,
    underloadList_number nvarchar(30) collate RU_CI,
    underloadList_date datetime,
    arrival_code int references dspVesselArrival (arrival_id)
);

create table expUnderloadListItem (
    ulItem_id integer primary key autoincrement,
    underloadList_code int not null references expUnderloadList (underloadList_id),
    loItem_code int not null references expLoadOrderItem (loItem_id),
    uliWghtGr decimal(12, 3),
    uliWghtNt decimal(12, 3),
    uliTtlLng decimal(12, 3),
    uliTtlVlm decimal(12, 3),
    uliPktCnt int,
    uliPkgCnt int
);
create index expUnderloadListItem_loItem on expUnderloadListItem (loItem_code);

-- ---------------------------------------------------------------- lists
-- The columns of a vessel call, contracts, shipper and ports under the names
-- the documents and their readers use.
create view vexpLoadInstruction as
select i.loadInst_id, i.loadInst_number, i.loadInst_date, i.arrival_code, a.flag_a2code, a.flag_rname, a.flag_ename,
       a.vehicle_ename, a.vehicle_rname, a.arive_date, a.sailing_date, a.driverName, a.vehicleOwner_ename,
       a.vehicleOwner_rname, i.stvdAgr_code, sa.agrNumber as stvdAgrNumber, sa.agrStartDate as stvdAgrDate,
       sa.executor_code as stvdAgrExecutor_code, sa.executor_rname as stvdAgrExecutor_rname, i.frwdAgr_code,
       fa.agrNumber as frwdAgrNumber, fa.agrStartDate as frwdAgrDate, fa.client_code as frwdAgrClient_code,
       fa.client_rname as frwdAgrClient_rname, i.shipper_code, sh.partner_rname as shipper_rname,
       sh.partner_ename as shipper_ename, i.unitOfQuantity, i.cargoCounts, i.cstmShipper, i.cstmConsignee,
       i.cstmCargoDescr, i.bllPlaceOfIssue, i.bllShipper, i.bllConsignee, i.bllGoodsDescr, i.bllNotifyAddress,
       i.bllMarked, i.freightPay_code, fp.freightPay_type, i.freightChapterParty_date, i.deliveryTerm_code,
       i.deliveryPlace, i.contractNumber, i.dischargePort_code, dp.dockPlace_ename as dischargePort_ename,
       i.dischargePort_descr, dp.country_a2code as dischargeCountry_a2code, dc.country_ename as dischargeCountry_ename,
       i.loadPort_descr, i.countryOfOrigin_a2code, co.country_ename as countryOfOrigin_ename,
       i.countryOfDestin_a2code, cd.country_ename as countryOfDestin_ename
from expLoadInstruction i
left join vdspVesselArrival a on a.arrival_id = i.arrival_code
left join vcmrAgreement sa on sa.agreement_id = i.stvdAgr_code
left join vcmrAgreement fa on fa.agreement_id = i.frwdAgr_code
left join refPartner sh on sh.partner_id = i.shipper_code
left join refDockPlace dp on dp.dockPlace_id = i.dischargePort_code
left join refCountry dc on dc.country_a2id = dp.country_a2code
left join refCountry co on co.country_a2id = i.countryOfOrigin_a2code
left join refCountry cd on cd.country_a2id = i.countryOfDestin_a2code
left join refFreightPay fp on fp.freightPay_id = i.freightPay_code;

create view vexpLoadOrder as
select o.loadOrder_id, o.loadOrder_number, o.loadOrder_date, o.loadOrder_status,
       case o.loadOrder_status when 1 then 'ЧЕРНОВИК' when 2 then 'В ТАМОЖНЕ' when 4 then 'В РАБОТЕ'
                               when 8 then 'ПОГРУЖЕННО' when 16 then 'АРХИВ' end as loadOrder_statusName,
       o.loadInst_code, li.loadInst_number, li.loadInst_date, o.arrival_code, a.flag_a2code, a.flag_rname,
       a.flag_ename, a.vehicle_ename, a.vehicle_rname, a.arive_date, a.sailing_date, a.manifest_date, a.driverName,
       a.vehicleOwner_ename, a.vehicleOwner_rname, o.stvdAgr_code, sa.agrNumber as stvdAgrNumber,
       sa.agrStartDate as stvdAgrDate, sa.executor_code as stvdAgrExecutor_code,
       sa.executor_rname as stvdAgrExecutor_rname, o.frwdAgr_code, fa.agrNumber as frwdAgrNumber,
       fa.agrStartDate as frwdAgrDate, fa.client_code as frwdAgrClient_code, fa.client_rname as frwdAgrClient_rname,
       o.shipper_code, sh.partner_rname as shipper_rname, sh.partner_ename as shipper_ename,
       sh.partner_rsname as shipper_rsname, o.inCstmNumber, o.cstmShipper, o.cstmConsignee, o.cstmCargoDescr,
       o.cargoTNVEDcodes, o.cstmDepatment, o.bllShipper, o.bllConsignee, o.bllGoodsDescr, o.bllNotifyAddress,
       o.vesselLot, o.deliveryTerm_code, o.deliveryPlace, o.loadPort_descr, o.dischargePort_code,
       dp.dockPlace_ename as dischargePort_ename, o.dischargePort_descr, dp.country_a2code as dischargeCountry_a2code,
       dc.country_ename as dischargeCountry_ename, o.intermedPort_code, ip.dockPlace_ename as intermedPort_ename,
       ic.country_ename as intermedCountry_ename, o.cstmRemark1, o.cstmRemark2, o.stvdRemark1, o.stvdRemark2,
       o.loConfigName
from expLoadOrder o
left join expLoadInstruction li on li.loadInst_id = o.loadInst_code
left join vdspVesselArrival a on a.arrival_id = o.arrival_code
left join vcmrAgreement sa on sa.agreement_id = o.stvdAgr_code
left join vcmrAgreement fa on fa.agreement_id = o.frwdAgr_code
left join refPartner sh on sh.partner_id = o.shipper_code
left join refDockPlace dp on dp.dockPlace_id = o.dischargePort_code
left join refCountry dc on dc.country_a2id = dp.country_a2code
left join refDockPlace ip on ip.dockPlace_id = o.intermedPort_code
left join refCountry ic on ic.country_a2id = ip.country_a2code;

-- What each source item has given to later documents: a receiving act item to
-- load orders (one row per act item that gave anything), a load order item to
-- bills and to underload lists (one row per item and kind of document; cargo
-- is either loaded on a bill or listed as not loaded, never both, so the two
-- rows add up). The quantity guards of the save procedures sum one item's rows:
-- the item key reaches each giving table's index, as it could not through a
-- grouping over the union. The lists read the views whole.
create view vexpRaItemGiven as
select raItem_code, sum(loiWghtGr) as wghtGr, sum(loiWghtNt) as wghtNt, sum(loiPktCnt) as pktCnt,
       sum(loiPkgCnt) as pkgCnt, sum(loiTtlLng) as ttlLng, sum(loiTtlVlm) as ttlVlm
from expLoadOrderItem
where raItem_code is not null
group by raItem_code;

create view vexpLoItemGiven as
select loItem_code, sum(bliWghtGr) as wghtGr, sum(bliWghtNt) as wghtNt, sum(bliPktCnt) as pktCnt,
       sum(bliPkgCnt) as pkgCnt, sum(bliTtlLng) as ttlLng, sum(bliTtlVlm) as ttlVlm
from expBll2loItem
group by loItem_code
union all
select loItem_code, sum(uliWghtGr), sum(uliWghtNt), sum(uliPktCnt), sum(uliPkgCnt), sum(uliTtlLng), sum(uliTtlVlm)
from expUnderloadListItem
group by loItem_code;

-- What of each load order item is on bills and underload lists, and what is
-- left for further ones.
create view vexpLoadOrderItemAvailable as
select i.loItem_id as loItem_code, i.loadOrder_code, o.loadOrder_number, o.loadOrder_date, i.raItem_code,
       i.loiWghtGr, i.loiWghtNt, i.loiPktCnt, i.loiPkgCnt, i.loiTtlLng, i.loiTtlVlm,
       ifnull(i.loiWghtGr, 0) - ifnull(b.wghtGr, 0) as avlWghtGr,
       ifnull(i.loiWghtNt, 0) - ifnull(b.wghtNt, 0) as avlWghtNt,
       ifnull(i.loiPktCnt, 0) - ifnull(b.pktCnt, 0) as avlPktCnt,
       ifnull(i.loiPkgCnt, 0) - ifnull(b.pkgCnt, 0) as avlPkgCnt,
       ifnull(i.loiTtlLng, 0) - ifnull(b.ttlLng, 0) as avlTtlLng,
       ifnull(i.loiTtlVlm, 0) - ifnull(b.ttlVlm, 0) as avlTtlVlm
from expLoadOrderItem i
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
left join (select loItem_code, sum(wghtGr) as wghtGr, sum(wghtNt) as wghtNt, sum(pktCnt) as pktCnt,
                  sum(pkgCnt) as pkgCnt, sum(ttlLng) as ttlLng, sum(ttlVlm) as ttlVlm
           from vexpLoItemGiven
           group by loItem_code) b on b.loItem_code = i.loItem_id;

-- A load order item as the bills and underload lists show it: its load order,
-- what is left for further bills, and where the cargo came from (receiving
-- act, waybill, customs document, container) and its vessel call's arrival.
create view vexpLoItemLink as
select a.loItem_code, a.loadOrder_code, a.loadOrder_number, a.loadOrder_date, a.raItem_code,
       a.loiWghtGr, a.loiWghtNt, a.loiPktCnt, a.loiPkgCnt, a.loiTtlLng, a.loiTtlVlm,
       a.avlWghtGr, a.avlWghtNt, a.avlPktCnt, a.avlPkgCnt, a.avlTtlLng, a.avlTtlVlm,
       r.recAct_code, r.recAct_number, r.recAct_date, r.cstmDeclDoc_code, r.cstmDocNumber, r.cstmDocType_code,
       r.contractNo, r.packet_code, r.package_code, r.waybillNumber, r.waybillDate, r.carrierNumber,
       r.containerN, r.containerT, r.containerS, r.containerF, r.contSeal, r.contWght, va.arive_date
from vexpLoadOrderItemAvailable a
join expLoadOrder o on o.loadOrder_id = a.loadOrder_code
left join vexpRaItem r on r.raItem_id = a.raItem_code
left join vdspVesselArrival va on va.arrival_id = o.arrival_code;

-- The items of the load orders with their receiving act items. Not executed:
-- what is on no bill yet. Available: what the act holds less what the other
-- load orders ordered of it.
create view vexpLoadOrderItem as
select i.loItem_id, i.loadOrder_code, i.loItem_status, i.loItem_SN, i.raItem_code,
       r.recAct_code, r.recAct_number, r.recAct_date, r.waybillNumber, r.waybillDate, r.carrierNumber, r.raItem_SN,
       r.containerN, r.containerT, r.contWght, r.contSeal, r.containerF, r.containerS, r.cargo_code, r.cargo_rshort,
       r.cargo_rname, r.cargoDescr, r.splace_code, r.splace_name, r.storage_code, r.storage_name, r.stack,
       r.raiComWghtGr, r.raiComWghtNt, r.raiComTtlLng, r.raiComTtlVlm, r.raiComPktCnt, r.raiComPkgCnt,
       r.packet_code, r.packet_rshort, r.packet_rname, r.package_code, r.package_rshort, r.package_rname,
       r.agrService_code, r.comerCargo_code, r.comerCargo_nativeCode, r.comerCargo_name, r.agreement_code,
       r.agrNumber, r.agrStartDate, r.cstmDeclDoc_code, r.cstmDocType_code, r.cstmDocNumber, r.cstmRegDoc,
       r.cstmDeclCargo_code, r.cstmDeclCargo_SN, r.cstmCargo_code, r.cstmDeclCargo_descr, r.contractNo,
       r.contractAppendix, r.specificationNo, r.orderNo, r.orderDate, r.orderRow, r.certificateNo,
       r.certificateDate, r.certificateRow, r.markingFactory, r.markingClient, r.markingBarCode, r.markingOnBoard,
       r.maikingPlace, r.maikingPart, r.deliveryNo, r.deliveryRow, r.deliveryTerm_code, r.deliveryPlace,
       r.deliveryLot, r.cargoStandart, r.cargoQuality, r.cargoMark, r.tareWeight, r.refuseWeight, r.waybillWeight,
       r.refusePercent, r.cargoSizeT1, r.cargoSizeT2, r.cargoSizeW1, r.cargoSizeW2, r.cargoSizeL1, r.cargoSizeL2,
       r.cargoSizeS, r.remark, r.remark2, r.damageDescr, r.ID_SHPR, r.ID_STVDR,
       i.loiWghtGr, i.loiWghtNt, i.loiPktCnt, i.loiPkgCnt, i.loiTtlLng, i.loiTtlVlm,
       a.avlWghtGr as nshWghtGr, a.avlWghtNt as nshWghtNt, a.avlPktCnt as nshPktCnt, a.avlPkgCnt as nshPkgCnt,
       a.avlTtlLng as nshTtlLng, a.avlTtlVlm as nshTtlVlm,
       ifnull(r.raiComWghtGr, 0) - ifnull(o.wghtGr, 0) + ifnull(i.loiWghtGr, 0) as exstWghtGr,
       ifnull(r.raiComWghtNt, 0) - ifnull(o.wghtNt, 0) + ifnull(i.loiWghtNt, 0) as exstWghtNt,
       ifnull(r.raiComPktCnt, 0) - ifnull(o.pktCnt, 0) + ifnull(i.loiPktCnt, 0) as exstPktCnt,
       ifnull(r.raiComPkgCnt, 0) - ifnull(o.pkgCnt, 0) + ifnull(i.loiPkgCnt, 0) as exstPkgCnt,
       ifnull(r.raiComTtlLng, 0) - ifnull(o.ttlLng, 0) + ifnull(i.loiTtlLng, 0) as exstTtlLng,
       ifnull(r.raiComTtlVlm, 0) - ifnull(o.ttlVlm, 0) + ifnull(i.loiTtlVlm, 0) as exstTtlVlm
from expLoadOrderItem i
join vexpLoadOrderItemAvailable a on a.loItem_code = i.loItem_id
left join vexpRaItem r on r.raItem_id = i.raItem_code
left join vexpRaItemGiven o on o.raItem_code = i.raItem_code;

-- Receiving act items with what no load order holds yet, as candidates of a
-- shipper's load order: the proposed quantities are all that is left, never
-- below zero.
create view vexpRaItemCandidate as
select null as loItem_id, null as loadOrder_code, 0 as loItem_status, null as loItem_SN, r.raItem_id as raItem_code,
       r.shipper_code, r.recAct_code, r.recAct_number, r.recAct_date, r.waybillNumber, r.waybillDate, r.carrierNumber, r.raItem_SN,
       r.containerN, r.containerT, r.contWght, r.contSeal, r.containerF, r.containerS, r.cargo_code, r.cargo_rshort,
       r.cargo_rname, r.cargoDescr, r.splace_code, r.splace_name, r.storage_code, r.storage_name, r.stack,
       r.raiComWghtGr, r.raiComWghtNt, r.raiComTtlLng, r.raiComTtlVlm, r.raiComPktCnt, r.raiComPkgCnt,
       r.packet_code, r.packet_rshort, r.packet_rname, r.package_code, r.package_rshort, r.package_rname,
       r.agrService_code, r.comerCargo_code, r.comerCargo_nativeCode, r.comerCargo_name, r.agreement_code,
       r.agrNumber, r.agrStartDate, r.cstmDeclDoc_code, r.cstmDocType_code, r.cstmDocNumber, r.cstmRegDoc,
       r.cstmDeclCargo_code, r.cstmDeclCargo_SN, r.cstmCargo_code, r.cstmDeclCargo_descr, r.contractNo,
       r.contractAppendix, r.specificationNo, r.orderNo, r.orderDate, r.orderRow, r.certificateNo,
       r.certificateDate, r.certificateRow, r.markingFactory, r.markingClient, r.markingBarCode, r.markingOnBoard,
       r.maikingPlace, r.maikingPart, r.deliveryNo, r.deliveryRow, r.deliveryTerm_code, r.deliveryPlace,
       r.deliveryLot, r.cargoStandart, r.cargoQuality, r.cargoMark, r.tareWeight, r.refuseWeight, r.waybillWeight,
       r.refusePercent, r.cargoSizeT1, r.cargoSizeT2, r.cargoSizeW1, r.cargoSizeW2, r.cargoSizeL1, r.cargoSizeL2,
       r.cargoSizeS, r.remark, r.remark2, r.damageDescr, r.ID_SHPR, r.ID_STVDR,
       max(ifnull(r.raiComWghtGr, 0) - ifnull(o.wghtGr, 0), 0) as loiWghtGr,
       max(ifnull(r.raiComWghtNt, 0) - ifnull(o.wghtNt, 0), 0) as loiWghtNt,
       max(ifnull(r.raiComPktCnt, 0) - ifnull(o.pktCnt, 0), 0) as loiPktCnt,
       max(ifnull(r.raiComPkgCnt, 0) - ifnull(o.pkgCnt, 0), 0) as loiPkgCnt,
       max(ifnull(r.raiComTtlLng, 0) - ifnull(o.ttlLng, 0), 0) as loiTtlLng,
       max(ifnull(r.raiComTtlVlm, 0) - ifnull(o.ttlVlm, 0), 0) as loiTtlVlm,
       ifnull(r.raiComWghtGr, 0) - ifnull(o.wghtGr, 0) as exstWghtGr,
       ifnull(r.raiComWghtNt, 0) - ifnull(o.wghtNt, 0) as exstWghtNt,
       ifnull(r.raiComPktCnt, 0) - ifnull(o.pktCnt, 0) as exstPktCnt,
       ifnull(r.raiComPkgCnt, 0) - ifnull(o.pkgCnt, 0) as exstPkgCnt,
       ifnull(r.raiComTtlLng, 0) - ifnull(o.ttlLng, 0) as exstTtlLng,
       ifnull(r.raiComTtlVlm, 0) - ifnull(o.ttlVlm, 0) as exstTtlVlm
from vexpRaItem r
left join vexpRaItemGiven o on o.raItem_code = r.raItem_id;

create view vexpBillOfLading as
select b.bll_id, b.bll_type, case b.bll_type when 'B' then 'BILL OF LADING' when 'M' then 'MATE''S RECEIPT' end as bll_typeName,
       b.bllNumber, b.bllRefNo, b.bllPlaceOfIssue, b.bllDateOfIssue, b.loadInst_code, li.loadInst_number,
       li.loadInst_date, b.arrival_code, a.flag_a2code, a.flag_rname, a.flag_ename, a.vehicle_ename, a.vehicle_rname,
       a.arive_date, a.sailing_date, a.driverName, a.vehicleOwner_ename, a.vehicleOwner_rname, b.bllShipper,
       b.bllConsignee, b.bllGoodsDescr, b.bllNotifyAddress, b.bllMarked, li.unitOfQuantity, li.cargoCounts,
       b.freightPay_code, fp.freightPay_type, b.freightChapterParty_date, b.loadPort_descr, b.dischargePort_descr,
       b.dischargePort_code, dp.dockPlace_ename as dischargePort_ename, dp.country_a2code as dischargeCountry_a2code,
       dc.country_ename as dischargeCountry_ename, b.countryOfOrigin_a2code, co.country_ename as countryOfOrigin_ename,
       b.countryOfDestin_a2code, cd.country_ename as countryOfDestin_ename, b.masterRemarks, b.numberOfOriginal
from expBillOfLading b
left join expLoadInstruction li on li.loadInst_id = b.loadInst_code
left join vdspVesselArrival a on a.arrival_id = b.arrival_code
left join refDockPlace dp on dp.dockPlace_id = b.dischargePort_code
left join refCountry dc on dc.country_a2id = dp.country_a2code
left join refCountry co on co.country_a2id = b.countryOfOrigin_a2code
left join refCountry cd on cd.country_a2id = b.countryOfDestin_a2code
left join refFreightPay fp on fp.freightPay_id = b.freightPay_code;

create view vexpBllGood as
select g.bllGood_id, g.bll_code, g.bllGoodsDescr, g.man_goodsDescr, g.cargoMark, g.cargoSizeS, g.blgWghtGr,
       g.blgWghtNt, g.blgTtlLng, g.blgTtlVlm, g.blgPktCnt, g.blgPkgCnt, g.packet_code, pt.packet_ename,
       g.package_code, pk.packet_ename as package_ename, g.colorMark, g.origin, g.brand, g.unitOfQuantity
from expBllGood g
left join refPacket pt on pt.packet_id = g.packet_code
left join refPacket pk on pk.packet_id = g.package_code;

create view vexpBll2loItem as
select l.exp_bll_items_id, l.bll_code, l.loItem_code, l.bliWghtGr, l.bliWghtNt, l.bliPktCnt, l.bliPkgCnt,
       l.bliTtlLng, l.bliTtlVlm, a.loadOrder_code, a.loadOrder_number, a.loadOrder_date, a.raItem_code,
       a.loiWghtGr, a.loiWghtNt, a.loiPktCnt, a.loiPkgCnt, a.loiTtlLng, a.loiTtlVlm, a.avlWghtGr, a.avlWghtNt,
       a.avlPktCnt, a.avlPkgCnt, a.avlTtlLng, a.avlTtlVlm,
       a.recAct_code, a.recAct_number, a.recAct_date, a.cstmDeclDoc_code, a.cstmDocNumber, a.cstmDocType_code,
       a.contractNo, a.packet_code, a.package_code, a.waybillNumber, a.waybillDate, a.carrierNumber,
       a.containerN, a.containerT, a.containerS, a.containerF, a.contSeal, a.contWght, a.arive_date
from expBll2loItem l
join vexpLoItemLink a on a.loItem_code = l.loItem_code;

create view vexpUnderloadList as
select u.underloadList_id, u.underloadList_number, u.underloadList_date, u.arrival_code, a.vehicle_ename,
       a.vehicle_rname, a.arive_date
from expUnderloadList u
left join vdspVesselArrival a on a.arrival_id = u.arrival_code;

create view vexpUnderloadListItem as
select u.ulItem_id, u.underloadList_code, u.loItem_code, u.uliWghtGr, u.uliWghtNt, u.uliPktCnt, u.uliPkgCnt,
       u.uliTtlLng, u.uliTtlVlm, a.loadOrder_code, a.loadOrder_number, a.loadOrder_date, a.raItem_code,
       a.loiWghtGr, a.loiWghtNt, a.loiPktCnt, a.loiPkgCnt, a.loiTtlLng, a.loiTtlVlm, a.avlWghtGr, a.avlWghtNt,
       a.avlPktCnt, a.avlPkgCnt, a.avlTtlLng, a.avlTtlVlm,
       a.recAct_code, a.recAct_number, a.recAct_date, a.cstmDeclDoc_code, a.cstmDocNumber, a.cstmDocType_code,
       a.contractNo, a.packet_code, a.package_code, a.waybillNumber, a.waybillDate, a.carrierNumber,
       a.containerN, a.containerT, a.containerS, a.containerF, a.contSeal, a.contWght, a.arive_date
from expUnderloadListItem u
join vexpLoItemLink a on a.loItem_code = u.loItem_code;

-- Per load order: its bill of lading (the first made when its items went on
-- several) and how much of the order is on bills; the vessel reports read it.
create view expBll as
select q.loadOrder_code, b.bll_id, b.bllNumber, b.bllDateOfIssue, b.bllConsignee, b.bllMarked, q.bllWghtGr,
       q.bllWghtNt, q.bllPktCnt, q.bllPkgCnt, q.bllTtlLng, q.bllTtlVlm
from (select i.loadOrder_code, min(l.bll_code) as bll_code, sum(l.bliWghtGr) as bllWghtGr,
             sum(l.bliWghtNt) as bllWghtNt, sum(l.bliPktCnt) as bllPktCnt, sum(l.bliPkgCnt) as bllPkgCnt,
             sum(l.bliTtlLng) as bllTtlLng, sum(l.bliTtlVlm) as bllTtlVlm
      from expBll2loItem l
      join expLoadOrderItem i on i.loItem_id = l.loItem_code
      group by i.loadOrder_code) q
join expBillOfLading b on b.bll_id = q.bll_code;

-- Earlier texts the pickers offer that no document narrows (those of one
-- shipper or contract are procedures).
create view vexp_LoadOrderSubmitters as
select distinct cstmRemark2 as loSubmitter from expLoadOrder where cstmRemark2 is not null;
create view vexp_LoadPortDescriptions as
select loadPort_descr from expLoadOrder where loadPort_descr is not null
union select loadPort_descr from expLoadInstruction where loadPort_descr is not null
union select loadPort_descr from expBillOfLading where loadPort_descr is not null;
create view vexp_DischargePortDescriptions as
select dischargePort_descr from expLoadOrder where dischargePort_descr is not null
union select dischargePort_descr from expLoadInstruction where dischargePort_descr is not null
union select dischargePort_descr from expBillOfLading where dischargePort_descr is not null;
create view vexp_BllPlacesOfIssue as
select bllPlaceOfIssue from expLoadInstruction where bllPlaceOfIssue is not null
union select bllPlaceOfIssue from expBillOfLading where bllPlaceOfIssue is not null;

-- ---------------------------------------------------------------- demo rows
insert into refFreightPay (freightPay_id, freightPay_type)
values (1, 'FREIGHT PREPAID'), (2, 'FREIGHT PAYABLE AS PER CHARTER-PARTY'), (3, 'FREIGHT COLLECT');

insert into expLoadInstruction (loadInst_id, arrival_code, loadInst_number, loadInst_date, shipper_code, cstmShipper,
                                cstmConsignee, cstmCargoDescr, bllShipper, bllConsignee, bllGoodsDescr, deliveryTerm_code,
                                deliveryPlace, loadPort_descr, dischargePort_descr, freightPay_code)
values (1, 2, 'И-1', '2026-12-09 00:00:00', null, 'ООО "Металл-Экспорт"', 'Steel Trading Ltd', 'Прокат стальной',
        'METALL-EXPORT LLC', 'TO ORDER', 'STEEL PRODUCTS', 'FOB', 'Зарельмск', 'ZARELMSK BLACKSEA PORT', 'SHANGHAI', 1);

-- The demo's load order and bill are entered through their save procedures
-- (db/frwd/demo), so that they keep the quantity rules.
