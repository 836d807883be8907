select raiserror('Инструкция не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from expLoadInstruction where loadInst_id = @loadInst_id);
select raiserror('Инструкция используется в поручениях на погрузку или коносаментах: удалить её нельзя.')
where exists (select 1 from expLoadOrder where loadInst_code = @loadInst_id)
   or exists (select 1 from expBillOfLading where loadInst_code = @loadInst_id);
delete from expLoadInstruction where loadInst_id = @loadInst_id;
select 1 as result;
-- Deletes a load instruction no load order or bill refers to; answers 1.
-- @param @loadInst_id int
-- @resultset
-- @column result int not null
