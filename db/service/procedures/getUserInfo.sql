-- The caller and the caller's group.
-- @resultset
-- @column uid int not null
-- @column gid int not null
-- @column srvName nvarchar(128) not null
-- @column engDescr nvarchar(255)
-- @column rusDescr nvarchar(255)
-- @column prnLabel nvarchar(255)
-- @column grpEngDescr nvarchar(255)
-- @column grpRusDescr nvarchar(255)
-- @column grpPrnLabel nvarchar(255)
select u.uid, u.gid, u.srvName, u.engDescr, u.rusDescr, u.prnLabel,
       g.engDescr as grpEngDescr, g.rusDescr as grpRusDescr, g.prnLabel as grpPrnLabel
from qvUsers u
join qvGroups g on g.gid = u.gid
where u.srvName = suser_sname();
