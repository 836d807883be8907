-- The customs declarations of a vessel call's load orders, with the quantities loaded under each.
-- @param @arrival_code int
select va.arrival_id as arrival_code, va.vehicle_ename, va.vehicle_rname,
       lo.loadOrder_id as loadOrder_code, lo.loadOrder_number, lo.shipper_code,
       sh.partner_rname as shipper_rname, sh.partner_ename as shipper_ename,
       rai.cstmDeclDoc_code, rai.cstmDocType_code, rai.cstmDocNumber,
       lo.cargoTNVEDcodes, lo.cstmCargoDescr,
       sum(loi.loiPkgCnt) as rsltPkgCnt, sum(loi.loiPktCnt) as rsltPktCnt,
       sum(loi.loiTtlLng) as rsltTtlLng, sum(loi.loiTtlVlm) as rsltTtlVlm,
       sum(loi.loiWghtGr) as rsltWghtGr, sum(loi.loiWghtNt) as rsltWghtNt
from expLoadOrderItem loi
join expLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
join vexpRaItem rai on rai.raItem_id = loi.raItem_code
join expRecAct ra on ra.recAct_id = rai.recAct_code
join dspVesselArrival va on va.arrival_id = lo.arrival_code
left join refPartner sh on sh.partner_id = lo.shipper_code
where lo.arrival_code = @arrival_code
group by va.arrival_id, va.vehicle_ename, va.vehicle_rname, lo.loadOrder_id, lo.loadOrder_number, lo.shipper_code,
         sh.partner_rname, sh.partner_ename, rai.cstmDeclDoc_code, rai.cstmDocType_code, rai.cstmDocNumber,
         lo.cargoTNVEDcodes, lo.cstmCargoDescr
order by rai.cstmDocNumber, lo.loadOrder_number;
