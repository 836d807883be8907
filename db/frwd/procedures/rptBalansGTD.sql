-- The load orders that shipped a declaration's goods, per vessel call; the
-- period counts when given. A call without an arrival date has not arrived: it
-- comes after every dated call, so it is past any end of the period and its
-- orders come last.
-- @param @cstmDeclDoc_code int
-- @param @date_end datetime
-- @param @date_begin datetime
select va.vehicle_rname as vessel_rname, va.vehicle_ename as vessel_ename, va.arive_date, va.sailing_date,
       lo.loadOrder_number, lo.loadOrder_date,
       sum(loi.loiPktCnt) as PacketCount, sum(loi.loiPkgCnt) as PackageCount,
       sum(loi.loiWghtGr) as WeightGross, sum(loi.loiWghtNt) as WeightNett
from expLoadOrderItem loi
join expLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
join vexpRaItem rai on rai.raItem_id = loi.raItem_code
join expRecAct ra on ra.recAct_id = rai.recAct_code
join dspVesselArrival va on va.arrival_id = lo.arrival_code
where rai.cstmDeclDoc_code = @cstmDeclDoc_code
  and (@date_begin is null or va.arive_date is null or va.arive_date >= @date_begin)
  and (@date_end is null or va.arive_date < date(@date_end, '+1 day'))
group by va.vehicle_rname, va.vehicle_ename, va.arive_date, va.sailing_date, lo.loadOrder_number, lo.loadOrder_date
order by va.arive_date is null, va.arive_date, va.vehicle_ename, lo.loadOrder_number;
