-- Receiving acts with cargo in the warehouse on the date (received by then, not loaded by then), with days in storage.
-- @param @date_begin datetime
select ra.recAct_id, ra.consignee_rname, ra.waybillNumber, ra.recAct_date, ra.carrierNumber,
       (select max(i.containerN) from vexpRaItem i where i.recAct_code = ra.recAct_id) as containerN,
       (select sum(i.raiComWghtGr) from vexpRaItem i where i.recAct_code = ra.recAct_id) as WghtGr,
       (select sum(i.raiComWghtNt) from vexpRaItem i where i.recAct_code = ra.recAct_id) as WghtNt,
       (select sum(i.raiComPktCnt) from vexpRaItem i where i.recAct_code = ra.recAct_id) as PktCnt,
       (select sum(i.raiComPkgCnt) from vexpRaItem i where i.recAct_code = ra.recAct_id) as PkgCnt,
       cast(julianday(@date_begin) - julianday(date(ra.recAct_date)) as integer) as srok
from expRecAct ra
where ra.recAct_date < date(@date_begin, '+1 day')
  and exists (
    select 1 from vexpRaItem i
    where i.recAct_code = ra.recAct_id
      and not exists (
        select 1 from expLoadOrderItem loi
        join expLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
        where loi.raItem_code = i.raItem_id and lo.loadOrder_date < date(@date_begin, '+1 day')))
order by ra.consignee_rname, ra.recAct_date;
