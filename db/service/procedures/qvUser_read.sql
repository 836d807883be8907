-- One user with the name of the group.
-- @param @uid int
-- @resultset
-- @column uid int identity
-- @column gid int not null
-- @column grpDescr nvarchar(255)
-- @column srvName nvarchar(128) not null
-- @column engDescr nvarchar(255)
-- @column rusDescr nvarchar(255)
-- @column prnLabel nvarchar(255)
select u.uid, u.gid, g.rusDescr as grpDescr, u.srvName, u.engDescr, u.rusDescr, u.prnLabel
from qvUsers u
join qvGroups g on g.gid = u.gid
where u.uid = @uid;
