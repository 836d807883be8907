-- A vessel call's load orders by port of discharge, with the quantities loaded.
-- @param @arrival_code int
select lo.dischargePort_descr, lo.loadOrder_number, lo.frwdAgrClient_rname, sh.partner_rsname as shipper_rsname,
       lo.cstmCargoDescr, rai.cargoMark as CargoMark, rai.cargoSizeS as CargoSizeS, rai.package_rshort,
       sum(loi.loiWghtGr) as rsltWghtGr, sum(loi.loiWghtNt) as rsltWghtNt,
       sum(loi.loiPkgCnt) as rsltPkgCnt, sum(loi.loiPktCnt) as rsltPktCnt
from expLoadOrderItem loi
join vexpLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
join vexpRaItem rai on rai.raItem_id = loi.raItem_code
join expRecAct ra on ra.recAct_id = rai.recAct_code
join dspVesselArrival va on va.arrival_id = lo.arrival_code
left join refPartner sh on sh.partner_id = lo.shipper_code
where lo.arrival_code = @arrival_code
group by lo.dischargePort_descr, lo.loadOrder_number, lo.frwdAgrClient_rname, sh.partner_rsname, lo.cstmCargoDescr,
         rai.cargoMark, rai.cargoSizeS, rai.package_rshort
order by lo.dischargePort_descr, lo.loadOrder_number;
