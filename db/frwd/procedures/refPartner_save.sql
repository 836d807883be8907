-- Inserts the partner when its key is null, otherwise updates it; answers one
-- row: a non-zero result and the partner's key.
-- @param @partner_id int
-- @param @partner_roles int
-- @param @partner_archiveSign char(1)
-- @param @holding_code int
-- @param @partner_ITN nvarchar(12)
-- @param @partner_cstmDeptName nvarchar(100)
-- @param @partner_cstmDeptCode nvarchar(20)
-- @param @partner_cstmStrgName nvarchar(100)
-- @param @partner_rname nvarchar(100)
-- @param @partner_raddress nvarchar(255)
-- @param @partner_rsname nvarchar(25)
-- @param @partner_rsaddress nvarchar(100)
-- @param @partner_ename nvarchar(100)
-- @param @partner_eaddress nvarchar(255)
-- @param @partner_esname nvarchar(25)
-- @param @partner_esaddress nvarchar(100)
-- @resultset
-- @column result int not null
-- @column partner_id int
select raiserror('Партнер не найден: возможно, его удалил другой пользователь.')
where @partner_id is not null and not exists (select 1 from refPartner where partner_id = @partner_id);
select raiserror('Не указано наименование партнера.')
where trim(ifnull(@partner_rname, '')) = '';
select raiserror('Холдинг не найден.')
where @holding_code is not null and not exists (select 1 from refPartner where partner_id = @holding_code);
select raiserror('Партнер не может входить в холдинг самого себя.')
where @partner_id is not null and @holding_code = @partner_id;
insert into refPartner (partner_roles, partner_archiveSign, holding_code, partner_ITN, partner_cstmDeptName,
                        partner_cstmDeptCode, partner_cstmStrgName, partner_rname, partner_raddress, partner_rsname,
                        partner_rsaddress, partner_ename, partner_eaddress, partner_esname, partner_esaddress)
select ifnull(@partner_roles, 0), ifnull(@partner_archiveSign, 'N'), @holding_code, @partner_ITN, @partner_cstmDeptName,
       @partner_cstmDeptCode, @partner_cstmStrgName, @partner_rname, @partner_raddress, @partner_rsname,
       @partner_rsaddress, @partner_ename, @partner_eaddress, @partner_esname, @partner_esaddress
where @partner_id is null;
update refPartner
set partner_roles = ifnull(@partner_roles, 0), partner_archiveSign = ifnull(@partner_archiveSign, 'N'),
    holding_code = @holding_code, partner_ITN = @partner_ITN, partner_cstmDeptName = @partner_cstmDeptName,
    partner_cstmDeptCode = @partner_cstmDeptCode, partner_cstmStrgName = @partner_cstmStrgName,
    partner_rname = @partner_rname, partner_raddress = @partner_raddress, partner_rsname = @partner_rsname,
    partner_rsaddress = @partner_rsaddress, partner_ename = @partner_ename, partner_eaddress = @partner_eaddress,
    partner_esname = @partner_esname, partner_esaddress = @partner_esaddress
where partner_id = @partner_id;
select 1 as result, ifnull(@partner_id, last_insert_rowid()) as partner_id;
