select raiserror('Поле "вес брутто" не может быть меньше нуля.') where @uliWghtGr < 0;
select raiserror('Поле "вес нетто" не может быть меньше нуля.') where @uliWghtNt < 0;
select raiserror('Поле "количество штук" не может быть меньше нуля.') where @uliPktCnt < 0;
select raiserror('Поле "количество упаковок" не может быть меньше нуля.') where @uliPkgCnt < 0;
select raiserror('Поле "общая длина" не может быть меньше нуля.') where @uliTtlLng < 0;
select raiserror('Поле "общий объем" не может быть меньше нуля.') where @uliTtlVlm < 0;
select raiserror('Справка о недогрузе не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from expUnderloadList where underloadList_id = @underloadList_code);
select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @ulItem_id is not null and not exists (select 1 from expUnderloadListItem where ulItem_id = @ulItem_id);
select raiserror('Позиция поручения не найдена: возможно, её удалил другой пользователь.') where not exists (select 1 from expLoadOrderItem where loItem_id = @loItem_code);
-- A list holds only its own vessel call's orders.
select raiserror('Справка о недогрузе ' || ifnull(u.underloadList_number, '') || ': поручение ' || ifnull(o.loadOrder_number, '')
                 || ' другого судозахода. Судозаход справки — ' || case when vu.arrival_id is null then 'не указан'
                      else ifnull(vu.vehicle_rname, '') || ifnull(' от ' || strftime('%d.%m.%Y', vu.arive_date), '') end
                 || ', судозаход поручения — ' || case when vo.arrival_id is null then 'не указан'
                      else ifnull(vo.vehicle_rname, '') || ifnull(' от ' || strftime('%d.%m.%Y', vo.arive_date), '') end || '.')
from expUnderloadList u
join expLoadOrderItem i on i.loItem_id = @loItem_code
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
left join dspVesselArrival vu on vu.arrival_id = u.arrival_code
left join dspVesselArrival vo on vo.arrival_id = o.arrival_code
where u.underloadList_id = @underloadList_code and u.arrival_code is not o.arrival_code;
-- What the load order item's other bill and underload lines hold (all it has
-- given less what this line held of it before) and what this line held: a
-- quantity may not grow past what the item ordered.
select raiserror(msg) from (
select 'Поручение ' || ifnull(o.loadOrder_number, '') || ', позиция ' || ifnull(i.loItem_SN, '') || ': ' ||
       case
       when round(t.gr + ifnull(@uliWghtGr, 0), 3) > round(ifnull(i.loiWghtGr, 0), 3) and ifnull(@uliWghtGr, 0) > t.old_gr
       then 'в коносаментах и справках о недогрузе уже ' || qv_number(t.gr) || ' кг из ' || qv_number(ifnull(i.loiWghtGr, 0)) || ' кг, доступно ' || qv_number(ifnull(i.loiWghtGr, 0) - t.gr) || ' кг.'
       when round(t.nt + ifnull(@uliWghtNt, 0), 3) > round(ifnull(i.loiWghtNt, 0), 3) and ifnull(@uliWghtNt, 0) > t.old_nt
       then 'нетто в коносаментах и справках о недогрузе уже ' || qv_number(t.nt) || ' кг из ' || qv_number(ifnull(i.loiWghtNt, 0)) || ' кг, доступно ' || qv_number(ifnull(i.loiWghtNt, 0) - t.nt) || ' кг.'
       when round(t.pkt + ifnull(@uliPktCnt, 0), 3) > round(ifnull(i.loiPktCnt, 0), 3) and ifnull(@uliPktCnt, 0) > t.old_pkt
       then 'штук в коносаментах и справках о недогрузе уже ' || qv_number(t.pkt) || ' из ' || qv_number(ifnull(i.loiPktCnt, 0)) || ', доступно ' || qv_number(ifnull(i.loiPktCnt, 0) - t.pkt) || '.'
       when round(t.pkg + ifnull(@uliPkgCnt, 0), 3) > round(ifnull(i.loiPkgCnt, 0), 3) and ifnull(@uliPkgCnt, 0) > t.old_pkg
       then 'упаковок в коносаментах и справках о недогрузе уже ' || qv_number(t.pkg) || ' из ' || qv_number(ifnull(i.loiPkgCnt, 0)) || ', доступно ' || qv_number(ifnull(i.loiPkgCnt, 0) - t.pkg) || '.'
       when round(t.lng + ifnull(@uliTtlLng, 0), 3) > round(ifnull(i.loiTtlLng, 0), 3) and ifnull(@uliTtlLng, 0) > t.old_lng
       then 'общей длины в коносаментах и справках о недогрузе уже ' || qv_number(t.lng) || ' м из ' || qv_number(ifnull(i.loiTtlLng, 0)) || ' м, доступно ' || qv_number(ifnull(i.loiTtlLng, 0) - t.lng) || ' м.'
       when round(t.vlm + ifnull(@uliTtlVlm, 0), 3) > round(ifnull(i.loiTtlVlm, 0), 3) and ifnull(@uliTtlVlm, 0) > t.old_vlm
       then 'общего объема в коносаментах и справках о недогрузе уже ' || qv_number(t.vlm) || ' м³ из ' || qv_number(ifnull(i.loiTtlVlm, 0)) || ' м³, доступно ' || qv_number(ifnull(i.loiTtlVlm, 0) - t.vlm) || ' м³.'
       end as msg
from expLoadOrderItem i
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
join (select g.gr - ifnull(l.uliWghtGr, 0) as gr, ifnull(l.uliWghtGr, 0) as old_gr,
             g.nt - ifnull(l.uliWghtNt, 0) as nt, ifnull(l.uliWghtNt, 0) as old_nt,
             g.pkt - ifnull(l.uliPktCnt, 0) as pkt, ifnull(l.uliPktCnt, 0) as old_pkt,
             g.pkg - ifnull(l.uliPkgCnt, 0) as pkg, ifnull(l.uliPkgCnt, 0) as old_pkg,
             g.lng - ifnull(l.uliTtlLng, 0) as lng, ifnull(l.uliTtlLng, 0) as old_lng,
             g.vlm - ifnull(l.uliTtlVlm, 0) as vlm, ifnull(l.uliTtlVlm, 0) as old_vlm
      from (select ifnull(sum(wghtGr), 0) as gr, ifnull(sum(wghtNt), 0) as nt, ifnull(sum(pktCnt), 0) as pkt,
                   ifnull(sum(pkgCnt), 0) as pkg, ifnull(sum(ttlLng), 0) as lng, ifnull(sum(ttlVlm), 0) as vlm
            from vexpLoItemGiven where loItem_code = @loItem_code) g
      left join expUnderloadListItem l on l.ulItem_id = @ulItem_id and l.loItem_code = @loItem_code) t
where i.loItem_id = @loItem_code)
where msg is not null;
insert into expUnderloadListItem (underloadList_code, loItem_code, uliWghtGr, uliWghtNt, uliTtlLng, uliTtlVlm, uliPktCnt, uliPkgCnt)
select @underloadList_code, @loItem_code, @uliWghtGr, @uliWghtNt, @uliTtlLng, @uliTtlVlm, @uliPktCnt, @uliPkgCnt
where @ulItem_id is null;
update expUnderloadListItem set underloadList_code = @underloadList_code, loItem_code = @loItem_code, uliWghtGr = @uliWghtGr, uliWghtNt = @uliWghtNt, uliTtlLng = @uliTtlLng, uliTtlVlm = @uliTtlVlm, uliPktCnt = @uliPktCnt, uliPkgCnt = @uliPkgCnt
where ulItem_id = @ulItem_id;
select 1 as result, ifnull(@ulItem_id, last_insert_rowid()) as ulItem_id;
-- Inserts an item of an underload list when its key is null, otherwise updates it;
-- answers one row: a non-zero result and the key. The load order item is one of
-- an order of the list's vessel call.
-- @param @ulItem_id int
-- @param @underloadList_code int
-- @param @loItem_code int
-- @param @uliWghtGr decimal(12,3)
-- @param @uliWghtNt decimal(12,3)
-- @param @uliTtlLng decimal(12,3)
-- @param @uliTtlVlm decimal(12,3)
-- @param @uliPktCnt int
-- @param @uliPkgCnt int
-- @resultset
-- @column result int not null
-- @column ulItem_id int
