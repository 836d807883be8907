-- Receiving acts of the period, with the wagon or container and the quantities received.
-- @param @date_begin datetime
-- @param @date_end datetime
select ra.recAct_id, ra.consignee_rname, ra.waybillNumber, ra.recAct_date, ra.carrierNumber,
       (select max(i.containerN) from vexpRaItem i where i.recAct_code = ra.recAct_id) as containerN,
       (select sum(i.raiComWghtGr) from vexpRaItem i where i.recAct_code = ra.recAct_id) as WghtGr,
       (select sum(i.raiComWghtNt) from vexpRaItem i where i.recAct_code = ra.recAct_id) as WghtNt,
       (select sum(i.raiComPktCnt) from vexpRaItem i where i.recAct_code = ra.recAct_id) as PktCnt,
       (select sum(i.raiComPkgCnt) from vexpRaItem i where i.recAct_code = ra.recAct_id) as PkgCnt
from expRecAct ra
where ra.recAct_date >= @date_begin and ra.recAct_date < date(@date_end, '+1 day')
order by ra.consignee_rname, ra.recAct_date;
