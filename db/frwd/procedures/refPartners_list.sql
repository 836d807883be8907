-- Partners known by a name: the short English, full Russian or full English
-- name equal to the text (letter case ignored).
-- @param @partner_esname nvarchar(255)
select partner_id, partner_rname, partner_ename, partner_rsname, partner_esname, partner_roles
from refPartner
where partner_esname = @partner_esname or partner_rname = @partner_esname or partner_ename = @partner_esname
order by partner_id;
