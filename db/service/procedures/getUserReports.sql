-- The entries the caller's group may use (extKind 'R').
-- @resultset
-- @column qvExt_id int identity
-- @column img_code int
-- @column entity_code int
-- @column qvExtName nvarchar(255)
-- @column qvExtDll nvarchar(255)
-- @column qvExtGUID nvarchar(38)
-- @column qvExtHint nvarchar(255)
-- @column qvExtParam1 nvarchar(255)
-- @column qvExtParam2 nvarchar(255)
-- @column addSpliter nchar(1)
select e.qvExt_id, e.img_code, e.entity_code, e.qvExtName, e.qvExtDll, e.qvExtGUID, e.qvExtHint,
       e.qvExtParam1, e.qvExtParam2, e.addSpliter
from qvExtensions e
where e.extKind = 'R'
  and (e.gid is null or e.gid = (select gid from qvUsers where srvName = suser_sname()))
order by e.extOrder, e.qvExt_id;
