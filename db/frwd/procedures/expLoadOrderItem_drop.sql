select raiserror('Позиция поручения не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from expLoadOrderItem where loItem_id = @loItem_id);
select raiserror('Позиция поручения включена в коносамент или справку о недогрузе: удалить её нельзя.')
where exists (select 1 from expBll2loItem where loItem_code = @loItem_id)
   or exists (select 1 from expUnderloadListItem where loItem_code = @loItem_id);
delete from expLoadOrderItem where loItem_id = @loItem_id;
select 1 as result, @loItem_id as loItem_id;
-- Deletes a load order item no bill or underload list holds; answers 1.
-- @param @loItem_id int
-- @resultset
-- @column result int not null
-- @column loItem_id int
