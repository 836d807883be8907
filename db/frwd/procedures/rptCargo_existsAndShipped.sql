-- Cargo on hand and on its way: received items with what was loaded of them, and register rows not yet received.
select own.partner_rname as cargo_owner, sh.partner_rname as cargo_shipper, rai.cstmDocNumber, ra.carrierNumber,
       rai.containerN, ra.waybillNumber, ra.waybillDate, ra.recAct_number, ra.recAct_date,
       rai.raiComWghtGr as wghtGr, rai.raiComWghtNt as wghtNt, rai.raiComPkgCnt as pkgCnt, rai.raiComPktCnt as pktCnt,
       va.vehicle_ename, lo.loadOrder_number, lo.loadOrder_date,
       loi.loiWghtGr, loi.loiWghtNt, loi.loiPkgCnt, loi.loiPktCnt
from vexpRaItem rai
join expRecAct ra on ra.recAct_id = rai.recAct_code
left join refPartner sh on sh.partner_id = ra.shipper_code
left join refPartner own on own.partner_id = ra.trader_code
left join expLoadOrderItem loi on loi.raItem_code = rai.raItem_id
left join expLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
left join dspVesselArrival va on va.arrival_id = lo.arrival_code
union all
select s.trader_rname, s.shipperName, s.cstmDocNumber, s.carrierNumber, s.containerN, s.waybillNumber,
       s.waybillDate, null, null, s.wghtGr, s.wghtNt, s.pkgCnt, s.pktCnt, null, null, null, null, null, null, null
from shpdCargo s
where not exists (select 1 from vexpRaItem i where i.shpdCargo_code = s.shpdCargo_id)
order by 1, 2, 9;
