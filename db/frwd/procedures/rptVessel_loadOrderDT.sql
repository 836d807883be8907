-- The declaration items of a vessel call's loaded cargo, one row per
-- receiving-act item: its quantities on record (exs) once, beside what the
-- call's load orders took of it (loi, summed). An item on several load orders
-- names them all; the dates and texts are those of its first. What the load
-- orders of earlier calls (arrived before this one) took of it (prv) is
-- beside them, so that the remainder after this call counts every call, as the
-- declaration balance does. A call without an arrival date has not arrived:
-- it comes after every dated call (calls of one date, and undated calls among
-- themselves, in the order they were entered).
-- @param @arrival_code int
select l.loadOrder_number, lo.loadOrder_date, ra.carrierNumber, rai.containerN, ra.waybillNumber, rai.cstmDocNumber,
       rai.cargoMark, rai.raiComWghtGr as exsWghtGr, rai.raiComWghtNt as exsWghtNt, rai.raiComPktCnt as exsPktCnt,
       rai.raiComPkgCnt as exsPkgCnt, l.loiWghtGr, l.loiWghtNt, l.loiPktCnt, l.loiPkgCnt,
       ifnull(p.wghtGr, 0) as prvWghtGr, ifnull(p.wghtNt, 0) as prvWghtNt, ifnull(p.pktCnt, 0) as prvPktCnt,
       ifnull(p.pkgCnt, 0) as prvPkgCnt,
       (select replace(group_concat(distinct b.bllNumber), ',', ', ')
        from expBll b
        join expLoadOrderItem x on x.loadOrder_code = b.loadOrder_code
        join expLoadOrder o on o.loadOrder_id = x.loadOrder_code
        where x.raItem_code = rai.raItem_id and o.arrival_code = @arrival_code) as bllNumber,
       (select min(b.bllDateOfIssue)
        from expBll b
        join expLoadOrderItem x on x.loadOrder_code = b.loadOrder_code
        join expLoadOrder o on o.loadOrder_id = x.loadOrder_code
        where x.raItem_code = rai.raItem_id and o.arrival_code = @arrival_code) as bllDateOfIssue,
       lo.cstmCargoDescr as loadOrder_cstmCargoDescr,
       lo.cargoTNVEDcodes as loadOrder_cstmCodes, rai.cstmCargo_code as rai_cstmCodes,
       va.vehicle_ename, va.vehicle_rname, va.manifest_date, va.expFolderNumber
from (select i.raItem_code, min(o.loadOrder_id) as firstOrder,
             replace(group_concat(distinct o.loadOrder_number), ',', ', ') as loadOrder_number,
             sum(i.loiWghtGr) as loiWghtGr, sum(i.loiWghtNt) as loiWghtNt, sum(i.loiPktCnt) as loiPktCnt,
             sum(i.loiPkgCnt) as loiPkgCnt
      from expLoadOrderItem i
      join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
      where o.arrival_code = @arrival_code and i.raItem_code is not null
      group by i.raItem_code) l
join expLoadOrder lo on lo.loadOrder_id = l.firstOrder
join vexpRaItem rai on rai.raItem_id = l.raItem_code
join expRecAct ra on ra.recAct_id = rai.recAct_code
join dspVesselArrival va on va.arrival_id = lo.arrival_code
left join (select i.raItem_code, sum(i.loiWghtGr) as wghtGr, sum(i.loiWghtNt) as wghtNt, sum(i.loiPktCnt) as pktCnt,
                  sum(i.loiPkgCnt) as pkgCnt
           from expLoadOrderItem i
           join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
           join dspVesselArrival a on a.arrival_id = o.arrival_code
           join dspVesselArrival cur on cur.arrival_id = @arrival_code
           where i.raItem_code is not null
             and ((a.arive_date is not null and cur.arive_date is null)
                  or ((a.arive_date is null) = (cur.arive_date is null)
                      and (ifnull(a.arive_date, '') < ifnull(cur.arive_date, '')
                           or (ifnull(a.arive_date, '') = ifnull(cur.arive_date, '')
                               and a.arrival_id < cur.arrival_id))))
           group by i.raItem_code) p on p.raItem_code = l.raItem_code
order by rai.cstmDocNumber, rai.cstmCargo_code;
