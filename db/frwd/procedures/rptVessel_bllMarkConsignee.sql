-- A vessel call's load orders with the consignees and marks of their bills of lading.
-- @param @arrival_code int
select va.arrival_id as arrival_code, va.vehicle_ename, va.vehicle_rname, va.arive_date, va.sailing_date,
       va.manifest_date, lo.loadOrder_id as loadOrder_code, lo.loadOrder_number, lo.loadOrder_date,
       lo.cstmConsignee, bl.bllConsignee, bl.bllMarked, lo.loadPort_descr, lo.dischargePort_descr,
       (select sum(i.loiWghtGr) from expLoadOrderItem i where i.loadOrder_code = lo.loadOrder_id) as loGrSum,
       (select sum(i.loiWghtNt) from expLoadOrderItem i where i.loadOrder_code = lo.loadOrder_id) as loNtSum,
       (select sum(i.loiPktCnt) from expLoadOrderItem i where i.loadOrder_code = lo.loadOrder_id) as loPkSum,
       (select sum(i.loiPkgCnt) from expLoadOrderItem i where i.loadOrder_code = lo.loadOrder_id) as loPgSum,
       (select sum(i.loiTtlLng) from expLoadOrderItem i where i.loadOrder_code = lo.loadOrder_id) as loLnSum,
       (select sum(i.loiTtlVlm) from expLoadOrderItem i where i.loadOrder_code = lo.loadOrder_id) as loVlSum,
       bl.bllWghtGr as blGrSum, bl.bllWghtNt as blNtSum, bl.bllPktCnt as blPkSum, bl.bllPkgCnt as blPgSum,
       bl.bllTtlLng as blLnSum, bl.bllTtlVlm as blVlSum
from expLoadOrder lo
join dspVesselArrival va on va.arrival_id = lo.arrival_code
left join expBll bl on bl.loadOrder_code = lo.loadOrder_id
where lo.arrival_code = @arrival_code
order by lo.loadOrder_number;
