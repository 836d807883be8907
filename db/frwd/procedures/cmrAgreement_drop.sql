-- Deletes the contract with its service lines; answers 1.
-- @param @agreement_id int
-- @resultset
-- @column result int not null
select raiserror('Договор не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from cmrAgreement where agreement_id = @agreement_id);
delete from cmrAgrService where agreement_code = @agreement_id;
delete from cmrAgreement where agreement_id = @agreement_id;
select 1 as result;
