select raiserror('Коносамент не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from expBillOfLading where bll_id = @bll_id);
delete from expBll2loItem where bll_code = @bll_id;
delete from expBllGood where bll_code = @bll_id;
delete from expBillOfLading where bll_id = @bll_id;
select 1 as result;
-- Deletes a bill of lading with its goods lines and its links; answers 1.
-- @param @bll_id int
-- @resultset
-- @column result int not null
