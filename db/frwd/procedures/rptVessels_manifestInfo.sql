-- Vessel calls whose manifest falls in the period: the loaded cargo by cargo and port of discharge.
-- @param @date_begin datetime
-- @param @date_end datetime
select va.arrival_id as arrival_code, va.vehicle_ename, va.vehicle_rname, va.arive_date, va.sailing_date,
       va.manifest_date, lo.dischargePort_descr, lo.dischargePort_ename, lo.dischargePort_ename as dischargePort_rname,
       lo.dischargeCountry_a2code as loo_dischargeCountry_a2code, lo.dischargeCountry_ename,
       lo.dischargeCountry_ename as dischargeCountry_rname, c.cargo_id as cargo_code, c.cargo_rshort,
       sum(loi.loiWghtGr) as loGrSum, sum(loi.loiWghtNt) as loNtSum, sum(loi.loiPktCnt) as loPkSum,
       sum(loi.loiPkgCnt) as loPgSum, sum(loi.loiTtlLng) as loLnSum, sum(loi.loiTtlVlm) as loVlSum,
       sum(bl.bllWghtGr) as blGrSum, sum(bl.bllWghtNt) as blNtSum, sum(bl.bllPktCnt) as blPkSum,
       sum(bl.bllPkgCnt) as blPgSum, sum(bl.bllTtlLng) as blLnSum, sum(bl.bllTtlVlm) as blVlSum
from expLoadOrderItem loi
join vexpLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
join vexpRaItem rai on rai.raItem_id = loi.raItem_code
join expRecAct ra on ra.recAct_id = rai.recAct_code
join dspVesselArrival va on va.arrival_id = lo.arrival_code
left join refCargo c on c.cargo_id = rai.cargo_code
-- What bills hold of each order item, so that every bill line counts once, on
-- its own item's cargo and mark.
left join (select loItem_code, sum(bliWghtGr) as bllWghtGr, sum(bliWghtNt) as bllWghtNt, sum(bliPktCnt) as bllPktCnt,
                  sum(bliPkgCnt) as bllPkgCnt, sum(bliTtlLng) as bllTtlLng, sum(bliTtlVlm) as bllTtlVlm
           from expBll2loItem group by loItem_code) bl on bl.loItem_code = loi.loItem_id
where va.manifest_date >= @date_begin and va.manifest_date < date(@date_end, '+1 day')
group by va.arrival_id, va.vehicle_ename, va.vehicle_rname, va.arive_date, va.sailing_date, va.manifest_date,
         lo.dischargePort_descr, lo.dischargePort_ename, lo.dischargeCountry_a2code, lo.dischargeCountry_ename,
         c.cargo_id, c.cargo_rshort
order by va.manifest_date, va.vehicle_ename;
