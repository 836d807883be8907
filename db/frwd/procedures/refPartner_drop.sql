-- Deletes the partner unless documents or other partners still refer to it; answers 1.
-- @param @partner_id int
-- @resultset
-- @column result int not null
select raiserror('Партнер не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from refPartner where partner_id = @partner_id);
select raiserror('Партнера нельзя удалить: он указан холдингом других партнеров.')
where exists (select 1 from refPartner where holding_code = @partner_id);
select raiserror('Партнера нельзя удалить: он указан стивидором района.')
where exists (select 1 from refRegion where regionOwner_code = @partner_id);
select raiserror('Партнера нельзя удалить: он указан в договорах.')
where exists (select 1 from cmrAgreement where client_code = @partner_id or executor_code = @partner_id);
delete from refPartner where partner_id = @partner_id;
select 1 as result;
