-- One shipper's receiving-act items in the warehouse on the date, with days in storage less @srok when given.
-- @param @shipper_code int
-- @param @date_begin datetime
-- @param @srok int
select ra.recAct_id, sh.partner_rname as shipper_rname, ra.createRowDate, ra.waybillNumber, ra.waybillDate,
       ra.recAct_number, ra.recAct_date, ra.carrierNumber, rai.containerN, rai.cstmDocType_code, rai.cstmDocNumber,
       rai.raiComWghtGr as WghtGr, rai.raiComWghtNt as WghtNt, rai.raiComPktCnt as PktCnt, rai.raiComPkgCnt as PkgCnt,
       rai.cargoSizeS, rai.deliveryLot, rai.package_rname, c.cargo_rname, rai.contractNo, rai.specificationNo,
       rai.orderNo, rai.certificateNo, rai.markingFactory, rai.maikingPlace, rai.cargoMark, rai.damageDescr,
       cast(julianday(@date_begin) - julianday(date(ra.recAct_date)) as integer) - ifnull(@srok, 0) as srok,
       h.partner_rname as holding_rname, h.partner_rsname as holding_rsname,
       st.storage_name, st.storage_sname, stvd.partner_rsname as stvd_rsname,
       va.vehicle_ename, va.vehicle_rname, lo.loadOrder_date, lo.loadOrder_number,
       loi.loiWghtGr, loi.loiWghtNt, loi.loiPkgCnt, loi.loiPktCnt, loi.loiTtlLng, loi.loiTtlVlm,
       rai.cstmDeclCargo_SN, rai.cstmCargo_code
from vexpRaItem rai
join expRecAct ra on ra.recAct_id = rai.recAct_code
left join refPartner sh on sh.partner_id = ra.shipper_code
left join refPartner h on h.partner_id = sh.holding_code
left join refCargo c on c.cargo_id = rai.cargo_code
left join refStorage st on st.storage_id = rai.storage_code
left join refRegion rg on rg.region_id = st.region_code
left join refPartner stvd on stvd.partner_id = rg.regionOwner_code
left join expLoadOrderItem loi on loi.raItem_code = rai.raItem_id
left join expLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
left join dspVesselArrival va on va.arrival_id = lo.arrival_code
where ra.shipper_code = @shipper_code
  and ra.recAct_date < date(@date_begin, '+1 day')
  and (lo.loadOrder_id is null or lo.loadOrder_date >= date(@date_begin, '+1 day'))
order by ra.recAct_date, ra.recAct_number;
