-- One shipper's receiving-act items still in the warehouse on the date: what
-- was received less what the load orders dated by then took (never below
-- zero), an item staying while any of it is left. The load order columns show
-- the latest load order dated by then that the item is on, if any. srok: the
-- days in storage; with a storage term @srok, the days stored past it, which
-- the term report prices (0 while the cargo is within its term, never below).
-- @param @shipper_code int
-- @param @date_begin datetime
-- @param @srok int
select ra.recAct_id, sh.partner_rname as shipper_rname, ra.createRowDate, ra.waybillNumber, ra.waybillDate,
       ra.recAct_number, ra.recAct_date, ra.carrierNumber, rai.containerN, rai.cstmDocType_code, rai.cstmDocNumber,
       max(0, ifnull(rai.raiComWghtGr, 0) - ifnull(ld.wghtGr, 0)) as WghtGr,
       max(0, ifnull(rai.raiComWghtNt, 0) - ifnull(ld.wghtNt, 0)) as WghtNt,
       max(0, ifnull(rai.raiComPktCnt, 0) - ifnull(ld.pktCnt, 0)) as PktCnt,
       max(0, ifnull(rai.raiComPkgCnt, 0) - ifnull(ld.pkgCnt, 0)) as PkgCnt,
       rai.cargoSizeS, rai.deliveryLot, rai.package_rname, c.cargo_rname, rai.contractNo, rai.specificationNo,
       rai.orderNo, rai.certificateNo, rai.markingFactory, rai.maikingPlace, rai.cargoMark, rai.damageDescr,
       max(0, cast(julianday(@date_begin) - julianday(date(ra.recAct_date)) as integer) - ifnull(@srok, 0)) as srok,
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
left join (select l.raItem_code, sum(l.loiWghtGr) as wghtGr, sum(l.loiWghtNt) as wghtNt, sum(l.loiPktCnt) as pktCnt,
                  sum(l.loiPkgCnt) as pkgCnt
           from expLoadOrderItem l
           join expLoadOrder o on o.loadOrder_id = l.loadOrder_code
           where l.raItem_code is not null and o.loadOrder_date < date(@date_begin, '+1 day')
           group by l.raItem_code) ld on ld.raItem_code = rai.raItem_id
left join expLoadOrderItem loi on loi.loItem_id = (
    select l.loItem_id from expLoadOrderItem l
    join expLoadOrder o on o.loadOrder_id = l.loadOrder_code
    where l.raItem_code = rai.raItem_id and o.loadOrder_date < date(@date_begin, '+1 day')
    order by o.loadOrder_date desc, l.loItem_id desc
    limit 1)
left join expLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
left join dspVesselArrival va on va.arrival_id = lo.arrival_code
where ra.shipper_code = @shipper_code
  and ra.recAct_date < date(@date_begin, '+1 day')
  and (ld.raItem_code is null
       or ifnull(rai.raiComWghtGr, 0) > ifnull(ld.wghtGr, 0) or ifnull(rai.raiComWghtNt, 0) > ifnull(ld.wghtNt, 0)
       or ifnull(rai.raiComPktCnt, 0) > ifnull(ld.pktCnt, 0) or ifnull(rai.raiComPkgCnt, 0) > ifnull(ld.pkgCnt, 0))
order by ra.recAct_date, ra.recAct_number;
