select raiserror('Поле "вес брутто" не может быть меньше нуля.') where @loiWghtGr < 0;
select raiserror('Поле "вес нетто" не может быть меньше нуля.') where @loiWghtNt < 0;
select raiserror('Поле "количество штук" не может быть меньше нуля.') where @loiPktCnt < 0;
select raiserror('Поле "количество упаковок" не может быть меньше нуля.') where @loiPkgCnt < 0;
select raiserror('Поле "общая длина" не может быть меньше нуля.') where @loiTtlLng < 0;
select raiserror('Поле "общий объем" не может быть меньше нуля.') where @loiTtlVlm < 0;
select raiserror('Поручение не найдено: возможно, его удалил другой пользователь.')
where not exists (select 1 from expLoadOrder where loadOrder_id = @loadOrder_code);
select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @loItem_id is not null and not exists (select 1 from expLoadOrderItem where loItem_id = @loItem_id);
select raiserror('Позиция приемного акта не найдена: возможно, её удалил другой пользователь.')
where @raItem_code is not null
  and not exists (select 1 from expRaItem where raItem_id = @raItem_code and deleteRowDate is null);
select raiserror('Поручение ' || ifnull(loadOrder_number, '') || ', позиция ' || ifnull(@loItem_SN, '') || ': не указана позиция приемного акта, из которой берется груз.')
from expLoadOrder
where @raItem_code is null and loadOrder_id = @loadOrder_code
  and (@loiWghtGr > 0 or @loiWghtNt > 0 or @loiPktCnt > 0 or @loiPkgCnt > 0 or @loiTtlLng > 0 or @loiTtlVlm > 0);
-- An order ships only its own shipper's cargo.
select raiserror('Поручение ' || ifnull(o.loadOrder_number, '') || ', позиция ' || ifnull(@loItem_SN, '')
                 || ': груз приемного акта ' || ifnull(a.recAct_number, '') || ' другого отправителя. '
                 || 'Отправитель поручения — ' || ifnull(po.partner_rname, 'не указан')
                 || ', отправитель приемного акта — ' || ifnull(pa.partner_rname, 'не указан') || '.')
from expLoadOrder o
join expRaItem r on r.raItem_id = @raItem_code
join expRecAct a on a.recAct_id = r.recAct_code
left join refPartner po on po.partner_id = o.shipper_code
left join refPartner pa on pa.partner_id = a.shipper_code
where @raItem_code is not null and o.loadOrder_id = @loadOrder_code and a.shipper_code is not o.shipper_code;
-- An item that bills or underload lists hold moves only to an order of their
-- vessel call.
select raiserror('Поручение ' || ifnull(o.loadOrder_number, '') || ', позиция ' || ifnull(i.loItem_SN, '')
                 || ' включена в коносамент ' || ifnull(b.bllNumber, '') || ': перенести ее в поручение '
                 || ifnull(n.loadOrder_number, '') || ' нельзя. Судозаход коносамента — ' || case when vb.arrival_id is null then 'не указан'
                      else ifnull(vb.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vb.arive_date), '') end
                 || ', судозаход поручения ' || ifnull(n.loadOrder_number, '') || ' — ' || case when vn.arrival_id is null then 'не указан'
                      else ifnull(vn.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vn.arive_date), '') end || '.')
from expLoadOrderItem i
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
join expLoadOrder n on n.loadOrder_id = @loadOrder_code
join expBll2loItem l on l.loItem_code = i.loItem_id
join expBillOfLading b on b.bll_id = l.bll_code
left join dspVesselArrival vb on vb.arrival_id = b.arrival_code
left join dspVesselArrival vn on vn.arrival_id = n.arrival_code
where @loItem_id is not null and i.loItem_id = @loItem_id and i.loadOrder_code is not @loadOrder_code
  and b.arrival_code is not n.arrival_code;
select raiserror('Поручение ' || ifnull(o.loadOrder_number, '') || ', позиция ' || ifnull(i.loItem_SN, '')
                 || ' включена в справку о недогрузе ' || ifnull(u.underloadList_number, '') || ': перенести ее в поручение '
                 || ifnull(n.loadOrder_number, '') || ' нельзя. Судозаход справки — ' || case when vu.arrival_id is null then 'не указан'
                      else ifnull(vu.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vu.arive_date), '') end
                 || ', судозаход поручения ' || ifnull(n.loadOrder_number, '') || ' — ' || case when vn.arrival_id is null then 'не указан'
                      else ifnull(vn.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vn.arive_date), '') end || '.')
from expLoadOrderItem i
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
join expLoadOrder n on n.loadOrder_id = @loadOrder_code
join expUnderloadListItem l on l.loItem_code = i.loItem_id
join expUnderloadList u on u.underloadList_id = l.underloadList_code
left join dspVesselArrival vu on vu.arrival_id = u.arrival_code
left join dspVesselArrival vn on vn.arrival_id = n.arrival_code
where @loItem_id is not null and i.loItem_id = @loItem_id and i.loadOrder_code is not @loadOrder_code
  and u.arrival_code is not n.arrival_code;
-- What the act item's other load orders hold (all it has given less what this
-- item held of it before) and what this item held: a quantity may not grow
-- past what the act item holds.
select raiserror(msg) from (
select 'Приемный акт ' || ifnull(a.recAct_number, '') || ', позиция ' || ifnull(r.raItem_SN, '') || ': ' ||
       case
       when round(t.gr + ifnull(@loiWghtGr, 0), 3) > round(ifnull(r.raiComWghtGr, 0), 3) and ifnull(@loiWghtGr, 0) > t.old_gr
       then 'в поручениях уже ' || qv_number(t.gr) || ' кг из ' || qv_number(ifnull(r.raiComWghtGr, 0)) || ' кг, доступно ' || qv_number(ifnull(r.raiComWghtGr, 0) - t.gr) || ' кг.'
       when round(t.nt + ifnull(@loiWghtNt, 0), 3) > round(ifnull(r.raiComWghtNt, 0), 3) and ifnull(@loiWghtNt, 0) > t.old_nt
       then 'нетто в поручениях уже ' || qv_number(t.nt) || ' кг из ' || qv_number(ifnull(r.raiComWghtNt, 0)) || ' кг, доступно ' || qv_number(ifnull(r.raiComWghtNt, 0) - t.nt) || ' кг.'
       when round(t.pkt + ifnull(@loiPktCnt, 0), 3) > round(ifnull(r.raiComPktCnt, 0), 3) and ifnull(@loiPktCnt, 0) > t.old_pkt
       then 'штук в поручениях уже ' || qv_number(t.pkt) || ' из ' || qv_number(ifnull(r.raiComPktCnt, 0)) || ', доступно ' || qv_number(ifnull(r.raiComPktCnt, 0) - t.pkt) || '.'
       when round(t.pkg + ifnull(@loiPkgCnt, 0), 3) > round(ifnull(r.raiComPkgCnt, 0), 3) and ifnull(@loiPkgCnt, 0) > t.old_pkg
       then 'упаковок в поручениях уже ' || qv_number(t.pkg) || ' из ' || qv_number(ifnull(r.raiComPkgCnt, 0)) || ', доступно ' || qv_number(ifnull(r.raiComPkgCnt, 0) - t.pkg) || '.'
       when round(t.lng + ifnull(@loiTtlLng, 0), 3) > round(ifnull(r.raiComTtlLng, 0), 3) and ifnull(@loiTtlLng, 0) > t.old_lng
       then 'общей длины в поручениях уже ' || qv_number(t.lng) || ' м из ' || qv_number(ifnull(r.raiComTtlLng, 0)) || ' м, доступно ' || qv_number(ifnull(r.raiComTtlLng, 0) - t.lng) || ' м.'
       when round(t.vlm + ifnull(@loiTtlVlm, 0), 3) > round(ifnull(r.raiComTtlVlm, 0), 3) and ifnull(@loiTtlVlm, 0) > t.old_vlm
       then 'общего объема в поручениях уже ' || qv_number(t.vlm) || ' м³ из ' || qv_number(ifnull(r.raiComTtlVlm, 0)) || ' м³, доступно ' || qv_number(ifnull(r.raiComTtlVlm, 0) - t.vlm) || ' м³.'
       end as msg
from expRaItem r
join expRecAct a on a.recAct_id = r.recAct_code
join (select g.gr - ifnull(o.loiWghtGr, 0) as gr, ifnull(o.loiWghtGr, 0) as old_gr,
             g.nt - ifnull(o.loiWghtNt, 0) as nt, ifnull(o.loiWghtNt, 0) as old_nt,
             g.pkt - ifnull(o.loiPktCnt, 0) as pkt, ifnull(o.loiPktCnt, 0) as old_pkt,
             g.pkg - ifnull(o.loiPkgCnt, 0) as pkg, ifnull(o.loiPkgCnt, 0) as old_pkg,
             g.lng - ifnull(o.loiTtlLng, 0) as lng, ifnull(o.loiTtlLng, 0) as old_lng,
             g.vlm - ifnull(o.loiTtlVlm, 0) as vlm, ifnull(o.loiTtlVlm, 0) as old_vlm
      from (select ifnull(sum(wghtGr), 0) as gr, ifnull(sum(wghtNt), 0) as nt, ifnull(sum(pktCnt), 0) as pkt,
                   ifnull(sum(pkgCnt), 0) as pkg, ifnull(sum(ttlLng), 0) as lng, ifnull(sum(ttlVlm), 0) as vlm
            from vexpRaItemGiven where raItem_code = @raItem_code) g
      left join expLoadOrderItem o on o.loItem_id = @loItem_id and o.raItem_code = @raItem_code) t
where r.raItem_id = @raItem_code)
where msg is not null;
-- Bills and underload lists hold part of the item: it may not shrink below that.
select raiserror(msg) from (
select 'Поручение ' || ifnull(o.loadOrder_number, '') || ', позиция ' || ifnull(@loItem_SN, '') || ': ' ||
       case
       when round(ifnull(@loiWghtGr, 0), 3) < round(t.gr, 3) and ifnull(@loiWghtGr, 0) < ifnull(i.loiWghtGr, 0)
       then 'в коносаментах и справках о недогрузе уже ' || qv_number(t.gr) || ' кг, указать меньше нельзя.'
       when round(ifnull(@loiWghtNt, 0), 3) < round(t.nt, 3) and ifnull(@loiWghtNt, 0) < ifnull(i.loiWghtNt, 0)
       then 'нетто в коносаментах и справках о недогрузе уже ' || qv_number(t.nt) || ' кг, указать меньше нельзя.'
       when round(ifnull(@loiPktCnt, 0), 3) < round(t.pkt, 3) and ifnull(@loiPktCnt, 0) < ifnull(i.loiPktCnt, 0)
       then 'штук в коносаментах и справках о недогрузе уже ' || qv_number(t.pkt) || ', указать меньше нельзя.'
       when round(ifnull(@loiPkgCnt, 0), 3) < round(t.pkg, 3) and ifnull(@loiPkgCnt, 0) < ifnull(i.loiPkgCnt, 0)
       then 'упаковок в коносаментах и справках о недогрузе уже ' || qv_number(t.pkg) || ', указать меньше нельзя.'
       when round(ifnull(@loiTtlLng, 0), 3) < round(t.lng, 3) and ifnull(@loiTtlLng, 0) < ifnull(i.loiTtlLng, 0)
       then 'общей длины в коносаментах и справках о недогрузе уже ' || qv_number(t.lng) || ' м, указать меньше нельзя.'
       when round(ifnull(@loiTtlVlm, 0), 3) < round(t.vlm, 3) and ifnull(@loiTtlVlm, 0) < ifnull(i.loiTtlVlm, 0)
       then 'общего объема в коносаментах и справках о недогрузе уже ' || qv_number(t.vlm) || ' м³, указать меньше нельзя.'
       end as msg
from expLoadOrderItem i
join expLoadOrder o on o.loadOrder_id = @loadOrder_code
join (select ifnull(sum(wghtGr), 0) as gr, ifnull(sum(wghtNt), 0) as nt, ifnull(sum(pktCnt), 0) as pkt,
             ifnull(sum(pkgCnt), 0) as pkg, ifnull(sum(ttlLng), 0) as lng, ifnull(sum(ttlVlm), 0) as vlm
      from vexpLoItemGiven where loItem_code = @loItem_id) t
where i.loItem_id = @loItem_id)
where @loItem_id is not null and msg is not null;
insert into expLoadOrderItem (loadOrder_code, raItem_code, loItem_SN, loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm)
select @loadOrder_code, @raItem_code, @loItem_SN, @loiWghtGr, @loiWghtNt, @loiPktCnt, @loiPkgCnt, @loiTtlLng, @loiTtlVlm
where @loItem_id is null;
update expLoadOrderItem set loadOrder_code = @loadOrder_code, raItem_code = @raItem_code, loItem_SN = @loItem_SN, loiWghtGr = @loiWghtGr, loiWghtNt = @loiWghtNt, loiPktCnt = @loiPktCnt, loiPkgCnt = @loiPkgCnt, loiTtlLng = @loiTtlLng, loiTtlVlm = @loiTtlVlm
where loItem_id = @loItem_id;
select 1 as result, ifnull(@loItem_id, last_insert_rowid()) as loItem_id;
-- Inserts a load order item when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the key. The quantities are checked against
-- the totals as they stand inside the caller's transaction: the orders of an
-- act item never hold more than it, and an item never holds less than its
-- bills and underload lists. The act item is one of the order's shipper; an
-- item that bills or underload lists hold moves only within their vessel call.
-- @param @loItem_id int
-- @param @loadOrder_code int
-- @param @raItem_code int
-- @param @loItem_SN int
-- @param @loiWghtGr decimal(12,3)
-- @param @loiWghtNt decimal(12,3)
-- @param @loiPktCnt int
-- @param @loiPkgCnt int
-- @param @loiTtlLng decimal(12,3)
-- @param @loiTtlVlm decimal(12,3)
-- @resultset
-- @column result int not null
-- @column loItem_id int
