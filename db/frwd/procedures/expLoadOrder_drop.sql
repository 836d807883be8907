select raiserror('Поручение не найдено: возможно, его удалил другой пользователь.')
where not exists (select 1 from expLoadOrder where loadOrder_id = @loadOrder_id);
select raiserror('Поручение включено в коносамент или справку о недогрузе: удалить его нельзя.')
where exists (select 1 from expBll2loItem b join expLoadOrderItem i on i.loItem_id = b.loItem_code where i.loadOrder_code = @loadOrder_id)
   or exists (select 1 from expUnderloadListItem u join expLoadOrderItem i on i.loItem_id = u.loItem_code where i.loadOrder_code = @loadOrder_id);
delete from expLoadOrderItem where loadOrder_code = @loadOrder_id;
delete from expLoadOrder where loadOrder_id = @loadOrder_id;
select 1 as result;
-- Deletes a load order with its items unless a bill or an underload list holds
-- one of them; answers 1.
-- @param @loadOrder_id int
-- @resultset
-- @column result int not null
