-- One row per loaded receiving-act item of a vessel call, with its load order, act and declaration.
-- @param @arrival_code int
select va.arrival_id as arrival_code, va.vehicle_ename, va.vehicle_rname, va.arive_date, va.sailing_date,
       lo.flag_ename, lo.loadOrder_id as loadOrder_code, lo.loadOrder_number, lo.loadOrder_date,
       shp.partner_rsname as lo_shipper_rsname, shp.partner_esname as lo_shipper_esname,
       lo.frwdAgrClient_rname as lo_frwdAgrClient_rname, lo.shipper_rname, ra.consignee_rname,
       lo.bllShipper, lo.bllConsignee, lo.deliveryTerm_code, lo.deliveryPlace, lo.loadPort_descr,
       lo.dischargePort_descr as loo_dischargePort_descr, lo.cargoTNVEDcodes, lo.cstmDepatment,
       bl.bllNumber, bl.bllDateOfIssue,
       ra.recAct_id, ra.recAct_number, ra.recAct_date, ra.waybillNumber, ra.waybillDate, ra.carrierNumber,
       cast(julianday(getdate()) - julianday(date(ra.recAct_date)) as integer) as srok,
       rai.raItem_id, rai.containerN, rai.cargoDescr, rai.cargoMark, rai.cargoSizeS, rai.orderNo, rai.ID_SHPR,
       rai.damageDescr, rai.cstmDocNumber, rai.cstmCargo_code, rai.package_rshort,
       c.cargo_rname, st.storage_sname as rah_storageSname, sp.splace_name,
       loi.loiWghtGr, loi.loiWghtNt, loi.loiPkgCnt, loi.loiPktCnt
from expLoadOrderItem loi
join vexpLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
join vexpRaItem rai on rai.raItem_id = loi.raItem_code
join expRecAct ra on ra.recAct_id = rai.recAct_code
join dspVesselArrival va on va.arrival_id = lo.arrival_code
left join refPartner shp on shp.partner_id = lo.shipper_code
left join expBll bl on bl.loadOrder_code = lo.loadOrder_id
left join refCargo c on c.cargo_id = rai.cargo_code
left join refStorage st on st.storage_id = rai.storage_code
left join refStoragePlace sp on sp.splace_id = rai.splace_code
where lo.arrival_code = @arrival_code
order by lo.loadOrder_number, rai.cstmDocNumber, rai.cstmCargo_code, ra.recAct_number;
