select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @underloadList_id is not null and not exists (select 1 from expUnderloadList where underloadList_id = @underloadList_id);
-- A list holds its own vessel call's orders: its call changes only to the one
-- of every order it holds, whatever another desk's form still shows.
select raiserror('Справка о недогрузе ' || ifnull(u.underloadList_number, '') || ' содержит позиции поручения '
                 || ifnull(o.loadOrder_number, '') || ': сменить судозаход нельзя. Судозаход справки — '
                 || case when vu.arrival_id is null then 'не указан'
                      else ifnull(vu.vehicle_rname, '') || ifnull(' от ' || strftime('%d.%m.%Y', vu.arive_date), '') end || ', выбран — '
                 || case when vn.arrival_id is null then 'не указан'
                      else ifnull(vn.vehicle_rname, '') || ifnull(' от ' || strftime('%d.%m.%Y', vn.arive_date), '') end
                 || '. Изменение судозахода возможно в "пустой" справке. Удалите все позиции!')
from expUnderloadList u
join expUnderloadListItem l on l.underloadList_code = u.underloadList_id
join expLoadOrderItem i on i.loItem_id = l.loItem_code
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
left join dspVesselArrival vu on vu.arrival_id = u.arrival_code
left join dspVesselArrival vn on vn.arrival_id = @arrival_code
where @underloadList_id is not null and u.underloadList_id = @underloadList_id and u.arrival_code is not @arrival_code
  and o.arrival_code is not @arrival_code;
insert into expUnderloadList (underloadList_number, underloadList_date, arrival_code)
select @underloadList_number, @underloadList_date, @arrival_code
where @underloadList_id is null;
update expUnderloadList set underloadList_number = @underloadList_number, underloadList_date = @underloadList_date, arrival_code = @arrival_code
where underloadList_id = @underloadList_id;
select 1 as result, ifnull(@underloadList_id, last_insert_rowid()) as underloadList_id;
-- Inserts an underload list when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the key. The vessel call of a list that holds
-- load order items stays the one of their orders.
-- @param @underloadList_id int
-- @param @underloadList_number nvarchar(30)
-- @param @underloadList_date datetime
-- @param @arrival_code int
-- @resultset
-- @column result int not null
-- @column underloadList_id int
