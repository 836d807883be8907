-- Receiving acts with cargo in the warehouse on the date: per act, what its
-- items received less what the load orders dated by then took, counting the
-- items of which anything is left; with days in storage.
-- @param @date_begin datetime
select ra.recAct_id, ra.consignee_rname, ra.waybillNumber, ra.recAct_date, ra.carrierNumber,
       max(i.containerN) as containerN, sum(i.wghtGr) as WghtGr, sum(i.wghtNt) as WghtNt, sum(i.pktCnt) as PktCnt,
       sum(i.pkgCnt) as PkgCnt,
       cast(julianday(@date_begin) - julianday(date(ra.recAct_date)) as integer) as srok
from expRecAct ra
join (select r.recAct_code, r.containerN, ld.raItem_code as loaded,
             max(0, ifnull(r.raiComWghtGr, 0) - ifnull(ld.wghtGr, 0)) as wghtGr,
             max(0, ifnull(r.raiComWghtNt, 0) - ifnull(ld.wghtNt, 0)) as wghtNt,
             max(0, ifnull(r.raiComPktCnt, 0) - ifnull(ld.pktCnt, 0)) as pktCnt,
             max(0, ifnull(r.raiComPkgCnt, 0) - ifnull(ld.pkgCnt, 0)) as pkgCnt
      from vexpRaItem r
      left join (select l.raItem_code, sum(l.loiWghtGr) as wghtGr, sum(l.loiWghtNt) as wghtNt,
                        sum(l.loiPktCnt) as pktCnt, sum(l.loiPkgCnt) as pkgCnt
                 from expLoadOrderItem l
                 join expLoadOrder o on o.loadOrder_id = l.loadOrder_code
                 where l.raItem_code is not null and o.loadOrder_date < date(@date_begin, '+1 day')
                 group by l.raItem_code) ld on ld.raItem_code = r.raItem_id) i on i.recAct_code = ra.recAct_id
where ra.recAct_date < date(@date_begin, '+1 day')
  and (i.loaded is null or i.wghtGr > 0 or i.wghtNt > 0 or i.pktCnt > 0 or i.pkgCnt > 0)
group by ra.recAct_id, ra.consignee_rname, ra.waybillNumber, ra.recAct_date, ra.carrierNumber
order by ra.consignee_rname, ra.recAct_date;
