select raiserror('Поле "вес брутто" не может быть меньше нуля.') where @bliWghtGr < 0;
select raiserror('Поле "вес нетто" не может быть меньше нуля.') where @bliWghtNt < 0;
select raiserror('Поле "количество штук" не может быть меньше нуля.') where @bliPktCnt < 0;
select raiserror('Поле "количество упаковок" не может быть меньше нуля.') where @bliPkgCnt < 0;
select raiserror('Поле "общая длина" не может быть меньше нуля.') where @bliTtlLng < 0;
select raiserror('Поле "общий объем" не может быть меньше нуля.') where @bliTtlVlm < 0;
select raiserror('Коносамент не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from expBillOfLading where bll_id = @bll_code);
select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @exp_bll_items_id is not null and not exists (select 1 from expBll2loItem where exp_bll_items_id = @exp_bll_items_id);
select raiserror('Позиция поручения не найдена: возможно, её удалил другой пользователь.') where not exists (select 1 from expLoadOrderItem where loItem_id = @loItem_code);
-- A bill links only its own vessel call's orders.
select raiserror('Коносамент ' || ifnull(b.bllNumber, '') || ': поручение ' || ifnull(o.loadOrder_number, '')
                 || ' другого судозахода. Судозаход коносамента — ' || case when vb.arrival_id is null then 'не указан'
                      else ifnull(vb.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vb.arive_date), '') end
                 || ', судозаход поручения — ' || case when vo.arrival_id is null then 'не указан'
                      else ifnull(vo.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vo.arive_date), '') end || '.')
from expBillOfLading b
join expLoadOrderItem i on i.loItem_id = @loItem_code
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
left join dspVesselArrival vb on vb.arrival_id = b.arrival_code
left join dspVesselArrival vo on vo.arrival_id = o.arrival_code
where b.bll_id = @bll_code and b.arrival_code is not o.arrival_code;
-- What the load order item's other bill and underload lines hold (all it has
-- given less what this line held of it before) and what this line held: a
-- quantity may not grow past what the item ordered.
select raiserror(msg) from (
select 'Поручение ' || ifnull(o.loadOrder_number, '') || ', позиция ' || ifnull(i.loItem_SN, '') || ': ' ||
       case
       when round(t.gr + ifnull(@bliWghtGr, 0), 3) > round(ifnull(i.loiWghtGr, 0), 3) and ifnull(@bliWghtGr, 0) > t.old_gr
       then 'в коносаментах и справках о недогрузе уже ' || qv_number(t.gr) || ' кг из ' || qv_number(ifnull(i.loiWghtGr, 0)) || ' кг, доступно ' || qv_number(ifnull(i.loiWghtGr, 0) - t.gr) || ' кг.'
       when round(t.nt + ifnull(@bliWghtNt, 0), 3) > round(ifnull(i.loiWghtNt, 0), 3) and ifnull(@bliWghtNt, 0) > t.old_nt
       then 'нетто в коносаментах и справках о недогрузе уже ' || qv_number(t.nt) || ' кг из ' || qv_number(ifnull(i.loiWghtNt, 0)) || ' кг, доступно ' || qv_number(ifnull(i.loiWghtNt, 0) - t.nt) || ' кг.'
       when round(t.pkt + ifnull(@bliPktCnt, 0), 3) > round(ifnull(i.loiPktCnt, 0), 3) and ifnull(@bliPktCnt, 0) > t.old_pkt
       then 'штук в коносаментах и справках о недогрузе уже ' || qv_number(t.pkt) || ' из ' || qv_number(ifnull(i.loiPktCnt, 0)) || ', доступно ' || qv_number(ifnull(i.loiPktCnt, 0) - t.pkt) || '.'
       when round(t.pkg + ifnull(@bliPkgCnt, 0), 3) > round(ifnull(i.loiPkgCnt, 0), 3) and ifnull(@bliPkgCnt, 0) > t.old_pkg
       then 'упаковок в коносаментах и справках о недогрузе уже ' || qv_number(t.pkg) || ' из ' || qv_number(ifnull(i.loiPkgCnt, 0)) || ', доступно ' || qv_number(ifnull(i.loiPkgCnt, 0) - t.pkg) || '.'
       when round(t.lng + ifnull(@bliTtlLng, 0), 3) > round(ifnull(i.loiTtlLng, 0), 3) and ifnull(@bliTtlLng, 0) > t.old_lng
       then 'общей длины в коносаментах и справках о недогрузе уже ' || qv_number(t.lng) || ' м из ' || qv_number(ifnull(i.loiTtlLng, 0)) || ' м, доступно ' || qv_number(ifnull(i.loiTtlLng, 0) - t.lng) || ' м.'
       when round(t.vlm + ifnull(@bliTtlVlm, 0), 3) > round(ifnull(i.loiTtlVlm, 0), 3) and ifnull(@bliTtlVlm, 0) > t.old_vlm
       then 'общего объема в коносаментах и справках о недогрузе уже ' || qv_number(t.vlm) || ' м³ из ' || qv_number(ifnull(i.loiTtlVlm, 0)) || ' м³, доступно ' || qv_number(ifnull(i.loiTtlVlm, 0) - t.vlm) || ' м³.'
       end as msg
from expLoadOrderItem i
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
join (select g.gr - ifnull(l.bliWghtGr, 0) as gr, ifnull(l.bliWghtGr, 0) as old_gr,
             g.nt - ifnull(l.bliWghtNt, 0) as nt, ifnull(l.bliWghtNt, 0) as old_nt,
             g.pkt - ifnull(l.bliPktCnt, 0) as pkt, ifnull(l.bliPktCnt, 0) as old_pkt,
             g.pkg - ifnull(l.bliPkgCnt, 0) as pkg, ifnull(l.bliPkgCnt, 0) as old_pkg,
             g.lng - ifnull(l.bliTtlLng, 0) as lng, ifnull(l.bliTtlLng, 0) as old_lng,
             g.vlm - ifnull(l.bliTtlVlm, 0) as vlm, ifnull(l.bliTtlVlm, 0) as old_vlm
      from (select ifnull(sum(wghtGr), 0) as gr, ifnull(sum(wghtNt), 0) as nt, ifnull(sum(pktCnt), 0) as pkt,
                   ifnull(sum(pkgCnt), 0) as pkg, ifnull(sum(ttlLng), 0) as lng, ifnull(sum(ttlVlm), 0) as vlm
            from vexpLoItemGiven where loItem_code = @loItem_code) g
      left join expBll2loItem l on l.exp_bll_items_id = @exp_bll_items_id and l.loItem_code = @loItem_code) t
where i.loItem_id = @loItem_code)
where msg is not null;
insert into expBll2loItem (bll_code, loItem_code, bliWghtGr, bliWghtNt, bliPktCnt, bliPkgCnt, bliTtlLng, bliTtlVlm)
select @bll_code, @loItem_code, @bliWghtGr, @bliWghtNt, @bliPktCnt, @bliPkgCnt, @bliTtlLng, @bliTtlVlm
where @exp_bll_items_id is null;
update expBll2loItem set bll_code = @bll_code, loItem_code = @loItem_code, bliWghtGr = @bliWghtGr, bliWghtNt = @bliWghtNt, bliPktCnt = @bliPktCnt, bliPkgCnt = @bliPkgCnt, bliTtlLng = @bliTtlLng, bliTtlVlm = @bliTtlVlm
where exp_bll_items_id = @exp_bll_items_id;
select 1 as result, ifnull(@exp_bll_items_id, last_insert_rowid()) as exp_bll_items_id;
-- Inserts a link of a bill to a load order item when its key is null, otherwise
-- updates it; answers one row: a non-zero result and the key. The item is one of
-- an order of the bill's vessel call.
-- @param @exp_bll_items_id int
-- @param @bll_code int
-- @param @loItem_code int
-- @param @bliWghtGr decimal(12,3)
-- @param @bliWghtNt decimal(12,3)
-- @param @bliPktCnt int
-- @param @bliPkgCnt int
-- @param @bliTtlLng decimal(12,3)
-- @param @bliTtlVlm decimal(12,3)
-- @resultset
-- @column result int not null
-- @column exp_bll_items_id int
